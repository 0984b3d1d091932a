// Paths swapped under a running folder run, in both directions: a subfolder
// for a link to a folder outside (before the walk enters it, and while it is
// inside), a subfolder renamed and another made at its name, a file for a
// link to a file outside, a file for a FIFO, and the output folder renamed,
// removed and made anew, or replaced by a link. Whatever changes, no byte is
// read from outside the chosen input folder nor written outside the chosen
// output folder, every box and count says what happened, and no temporary is
// left that no box names.
//
// On Windows the same table, but for the FIFO; the rows that need symbolic
// links skip where none can be made (without the privilege or developer
// mode, and under Wine 8, which makes none).

#include "cipher/file_cipher.h"
#include "support/fault_fixture.h"
#include "support/source_snapshot.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/windows_errors.h"

#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// The plaintexts of the input tree, by path below it, and of the folder
// outside it that the swaps point to. Same names, other contents.
const std::vector<std::string> inside_files = {"a.txt", "b.txt", "sub/s0", "sub/s1",
                                               "sub/deeper/d0"};
const std::vector<std::string> outside_files = {"s0", "s1", "only_outside", "secret", "deeper/d0"};

struct Layout {
    fs::path input;             // top/in
    fs::path outside;           // top/outside
    fs::path output;            // top/output
    fs::path elsewhere;         // top/elsewhere, empty
    std::string source_suffix;  // ".enc" when decrypting
};

void move_and_link(const fs::path& path, const fs::path& moved, const fs::path& target)
{
    fs::rename(path, moved);
    fs::create_directory_symlink(target, path);
}

// True when symbolic links can be made and are what they claim to be.
bool links_can_be_made(const fs::path& folder)
{
    std::error_code error;
    fs::create_directory_symlink(folder, folder / "probe-link", error);
    const bool made = !error && fs::is_symlink(fs::symlink_status(folder / "probe-link", error));
    fs::remove(folder / "probe-link", error);
    return made;
}

// Wine keeps, for each open file, the path it was opened under, and renames
// and deletes through it: a folder renamed above a file being published
// leaves Wine unable to move or remove the file, as Windows is not.
bool wine_renames_by_path()
{
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// What the system says of a link met where a file was listed.
std::string link_refused_reason()
{
#ifdef _WIN32
    return std::system_error(ERROR_CANT_ACCESS_FILE, platform::windows_category()).code().message();
#else
    return "Too many levels of symbolic links";
#endif
}

struct SwapRow {
    std::string name;
    // The seam that swaps, and the file (below the input, without the
    // source suffix) at which it does; empty for the first file it meets.
    bool at_publish;
    std::string at;
    std::function<void(const Layout&)> swap;
    // Where the outputs must be, below top, and which plaintexts they hold.
    std::string output_folder;
    std::vector<std::string> written;
    // Error boxes: {"cannot open" or "cannot create", file, reason}; the
    // file is a source below the input, or an output name.
    std::vector<std::array<std::string, 3>> errors;
    std::size_t unreadable_folders = 0;
    bool needs_links = false;
    // The output folder is renamed while its files are published.
    bool renames_output = false;

    friend void PrintTo(const SwapRow& row, std::ostream* out) { *out << row.name; }
};

const std::vector<SwapRow>& swap_rows()
{
    static const std::vector<SwapRow> rows = {
        {"SubfolderForALinkBeforeItIsEntered",
         false,
         "",
         [](const Layout& l) { move_and_link(l.input / "sub", l.input / "sub_moved", l.outside); },
         "output",
         {"a.txt", "b.txt"},
         {},
         1,
         true},
        {"SubfolderForALinkWhileInsideIt",
         false,
         "sub/s0",
         [](const Layout& l) { move_and_link(l.input / "sub", l.input / "sub_moved", l.outside); },
         "output",
         inside_files,
         {},
         0,
         true},
        // Without links: what a rename and a new folder do to paths.
        {"SubfolderRenamedAndAnotherMadeAtItsName",
         false,
         "sub/s0",
         [](const Layout& l) {
             fs::rename(l.input / "sub", l.input / "sub_moved");
             fs::copy(l.outside, l.input / "sub", fs::copy_options::recursive);
         },
         "output",
         inside_files,
         {},
         0},
        {"FileForALink",
         false,
         "b.txt",
         [](const Layout& l) {
             const fs::path file = l.input / ("b.txt" + l.source_suffix);
             fs::remove(file);
             fs::create_symlink(l.outside / ("secret" + l.source_suffix), file);
         },
         "output",
         {"a.txt", "sub/s0", "sub/s1", "sub/deeper/d0"},
         {{"cannot open", "b.txt", link_refused_reason()}},
         0,
         true},
#ifndef _WIN32
        {"FileForAFifo",
         false,
         "b.txt",
         [](const Layout& l) {
             const fs::path file = l.input / ("b.txt" + l.source_suffix);
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "output",
         {"a.txt", "sub/s0", "sub/s1", "sub/deeper/d0"},
         {{"cannot open", "b.txt", "not a regular file"}},
         0},
#endif
        {"OutputFolderRenamed",
         true,
         "",
         [](const Layout& l) { fs::rename(l.output, l.output.parent_path() / "out_moved"); },
         "out_moved",
         inside_files,
         {},
         0,
         false,
         true},
#ifndef _WIN32
        // Files made after the removal would go to the folder made anew. (On
        // Windows a folder held open keeps its name until the run ends.)
        {"OutputFolderRemovedAndMadeAnew",
         false,
         "sub/s0",
         [](const Layout& l) {
             fs::remove_all(l.output);
             fs::create_directory(l.output);
         },
         "output",
         {},
         {{"cannot create", "a.txt", "No such file or directory"},
          {"cannot create", "b.txt", "No such file or directory"},
          {"cannot create", "s0", "No such file or directory"},
          {"cannot create", "s1", "No such file or directory"},
          {"cannot create", "d0", "No such file or directory"}},
         0},
#endif
        {"OutputFolderReplacedByALink",
         true,
         "",
         [](const Layout& l) {
             move_and_link(l.output, l.output.parent_path() / "out_old", l.elsewhere);
         },
         "out_old",
         inside_files,
         {},
         0,
         true,
         true},
    };
    return rows;
}

class SwappedPaths : public FaultTest,
                     public ::testing::WithParamInterface<std::tuple<SwapRow, bool>> {
protected:
    const SwapRow& row() const { return std::get<0>(GetParam()); }
    bool decrypting() const { return std::get<1>(GetParam()); }

    // Writes each plaintext below `folder`, encrypted in place when the run
    // decrypts.
    void make_tree(const fs::path& folder, const std::vector<std::string>& files,
                   const std::string& tag)
    {
        for (const std::string& file : files) {
            const fs::path path = folder / file;
            fs::create_directories(path.parent_path());
            write_bytes(path, content(tag, file));
            if (decrypting()) {
                ScriptedDialogs quiet;
                ASSERT_EQ(encrypt_file(path, fault_password, path.parent_path(), quiet),
                          FileOutcome::written);
                fs::remove(path);
            }
        }
    }

    static std::string content(const std::string& tag, const std::string& file)
    {
        return tag + " " + file + " " + pattern_bytes(3000 + file.size());
    }

    // The plaintext an output holds: itself, or what it decrypts to.
    std::string plaintext_of(const fs::path& output_file)
    {
        if (decrypting()) {
            return read_bytes(output_file);
        }
        TempFolder plain;
        ScriptedDialogs quiet;
        EXPECT_EQ(decrypt_file(output_file, fault_password, plain.path(), quiet),
                  FileOutcome::written)
            << output_file;
        return read_bytes(plain / output_file.stem());
    }
};

TEST_P(SwappedPaths, NothingOutsideTheChosenFoldersIsReadOrWritten)
{
    const SwapRow& row = this->row();
    if (row.needs_links && !links_can_be_made(top.path())) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    if (row.renames_output && wine_renames_by_path()) {
        GTEST_SKIP() << "Wine cannot publish into a folder renamed while it is open";
    }
    fs::remove(input / "good.txt");
    const Layout layout{input, top / "outside", output, top / "elsewhere",
                        decrypting() ? ".enc" : ""};
    make_tree(layout.input, inside_files, "inside");
    make_tree(layout.outside, outside_files, "OUTSIDE");
    fs::create_directory(layout.elsewhere);
    const SourceSnapshot outside_before(layout.outside);

    bool swapped = false;
    // Outputs a narrow batch had published before the swap: a removal takes
    // them with it.
    std::set<std::string> published_before_swap;
    const auto swap_at = [&](const fs::path& source) {
        const fs::path below = source.lexically_relative(input);
        if (!swapped && (row.at.empty() || below == fs::path(row.at + layout.source_suffix))) {
            swapped = true;
            for (const auto& entry : fs::directory_iterator(output)) {
                published_before_swap.insert(entry.path().filename().string());
            }
            row.swap(layout);
        }
    };
    FileBatchSeams seams;
    (row.at_publish ? seams.before_publish : seams.before_open) = swap_at;
    ScriptedDialogs dialogs({input, output});
    const FolderOperation& operation = decrypting() ? folder_decryption : folder_encryption;
    const RunCounts counts = run_folder_operation(operation, fault_password, dialogs, seams);
    ASSERT_TRUE(swapped);

    // Every box.
    const std::string_view prefix = decrypting() ? decryption_error : encryption_error;
    std::vector<std::string> expected_errors;
    std::size_t written_and_removed = 0;
    for (const auto& [doing, file, reason] : row.errors) {
        const std::string output_name = decrypting() ? file : file + ".enc";
        if (doing == "cannot create" && published_before_swap.contains(output_name)) {
            ++written_and_removed;
            continue;
        }
        const fs::path path =
            doing == "cannot open" ? input / (file + layout.source_suffix) : output / output_name;
        expected_errors.push_back(error_text(prefix, doing, path, reason));
    }
    std::sort(expected_errors.begin(), expected_errors.end());
    std::vector<std::string> errors;
    for (const RecordedBox& box : dialogs.boxes) {
        if (box.kind == RecordedBox::Kind::error) {
            errors.push_back(box.text);
        }
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, expected_errors);
    ASSERT_FALSE(dialogs.boxes.empty());
    const bool clean = expected_errors.empty() && row.unreadable_folders == 0;
    EXPECT_EQ(dialogs.boxes.back().title, clean ? "Success" : "Completed with problems");
    if (row.unreadable_folders != 0) {
        EXPECT_NE(dialogs.boxes.back().text.find((input / "sub").string()), std::string::npos)
            << dialogs.boxes.back().text;
    }

    // The closing count.
    EXPECT_EQ(counts.selected, row.written.size() + row.errors.size());
    EXPECT_EQ(counts.written, row.written.size() + written_and_removed);
    EXPECT_EQ(counts.failed, expected_errors.size());
    EXPECT_EQ(counts.unreadable_folders, row.unreadable_folders);

    // By content: the outputs are the inside files that were to be written,
    // where the output folder is now, and nothing else is anywhere.
    std::map<std::string, std::string> expected_outputs;
    for (const std::string& file : row.written) {
        const std::string name = fs::path(file).filename().string();
        expected_outputs[decrypting() ? name : name + ".enc"] = content("inside", file);
    }
    std::vector<std::string> names;
    std::vector<std::string> not_as_expected;
    if (!row.output_folder.empty()) {
        for (const auto& entry : fs::directory_iterator(top / row.output_folder)) {
            const std::string name = entry.path().filename().string();
            names.push_back(name);
            const auto expected = expected_outputs.find(name);
            if (expected == expected_outputs.end() ||
                plaintext_of(entry.path()) != expected->second) {
                not_as_expected.push_back(name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected_names;
    for (const auto& [name, content] : expected_outputs) {
        expected_names.push_back(name);
    }
    EXPECT_EQ(names, expected_names);
    EXPECT_TRUE(not_as_expected.empty())
        << "not the inside file's content: " << ::testing::PrintToString(not_as_expected);
    EXPECT_EQ(SourceSnapshot(layout.outside), outside_before);
    EXPECT_TRUE(fs::is_empty(layout.elsewhere)) << "written through a link";
    if (row.output_folder != "output") {
        EXPECT_TRUE(!fs::exists(output) || fs::is_symlink(output))
            << "an output folder was made anew at the chosen path";
    }

    // No temporary anywhere that no box names.
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".partial")) {
            EXPECT_TRUE(std::any_of(
                errors.begin(), errors.end(),
                [&](const std::string& text) { return text.find(name) != std::string::npos; }))
                << "left unnamed: " << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwappedPaths,
                         ::testing::Combine(::testing::ValuesIn(swap_rows()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "_decrypt" : "_encrypt");
                         });

}  // namespace
}  // namespace quillfen::testing
