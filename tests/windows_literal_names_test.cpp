// Names that Win32 path parsing would misread, through the real walk, batch
// and Windows file layer, in both directions, at a short path and at one
// beyond 260 characters: trailing dots and spaces on files and folders,
// device names, and names made on Linux that hold ':' or '\'. Each row checks
// what was read (by content), what was written (by listing) and the boxes.

#include "cipher/file_cipher.h"
#include "folders/folder_operation.h"
#include "platform/display_path.h"
#include "support/literal_files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::at;
using testing::deep_below;
using testing::make_folders;
using testing::names_in;
using testing::put;
using testing::RecordedBox;
using testing::remove_tree;
using testing::ScriptedDialogs;
using testing::take;
using testing::TempFolder;
using Kind = RecordedBox::Kind;
using Files = std::vector<std::pair<std::wstring, std::string>>;

// A valid .enc file of `plain` at `path`, made under an ordinary name first.
void put_encrypted(const fs::path& path, std::string_view plain)
{
    TempFolder scratch;
    put(scratch / L"plain", plain);
    ScriptedDialogs dialogs;
    ASSERT_EQ(encrypt_file(scratch / L"plain", "pw", scratch.path(), dialogs),
              FileOutcome::written);
    put(path, take(scratch / L"plain.enc"));
}

// What an encrypted output holds, decrypted under an ordinary name.
std::string decrypted(const fs::path& path)
{
    TempFolder scratch;
    put(scratch / L"copy.enc", take(path));
    ScriptedDialogs dialogs;
    decrypt_file(scratch / L"copy.enc", "pw", scratch.path(), dialogs);
    return take(scratch / L"copy");
}

// --- The table ----------------------------------------------------------------

struct Row {
    const char* what;
    bool encrypts = true;
    Files files;  // made below the base; in a decrypting row, as .enc files of the content
    std::wstring input = L"in";
    std::wstring output = L"out";
    // The output folder afterwards: each name with the content it carries
    // (decrypted again, for an encrypting row).
    Files written;
    std::vector<std::wstring> refused_inputs = {};   // below the base
    std::vector<std::wstring> refused_outputs = {};  // names in the output folder
    std::vector<std::wstring> left_empty = {};       // folders below the base
    Files kept = {};  // in the output folder before the run, and after it
    std::size_t unreadable_folders = 0;
};

std::string refusal(bool encrypts, std::string_view doing, const fs::path& path)
{
    return std::string(encrypts ? "An error occurred during encryption: "
                                : "An error occurred during decryption: ") +
           std::string(doing) + " " + display_path(path) +
           ": Windows does not accept this file name";
}

void check_row(const Row& row, const fs::path& base)
{
    SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(base.native().size()) +
                 " characters");
    for (const auto& [path, content] : row.files) {
        row.encrypts ? put(at(base, path), content) : put_encrypted(at(base, path), content);
    }
    const fs::path output = at(base, row.output);
    make_folders(output);
    for (const std::wstring& folder : row.left_empty) {
        make_folders(at(base, folder));
    }

    ScriptedDialogs dialogs({at(base, row.input), output});
    const RunCounts counts =
        run_folder_operation(row.encrypts ? folder_encryption : folder_decryption, "pw", dialogs);

    Files written;
    for (const std::wstring& name : names_in(output)) {
        const fs::path file = at(output, name);
        written.emplace_back(name, row.encrypts ? decrypted(file) : take(file));
    }
    Files expected_files = row.written;
    expected_files.insert(expected_files.end(), row.kept.begin(), row.kept.end());
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(written, expected_files);
    for (const std::wstring& folder : row.left_empty) {
        EXPECT_TRUE(names_in(at(base, folder)).empty()) << fs::path(folder).string();
    }

    std::vector<RecordedBox> expected;
    for (const std::wstring& input : row.refused_inputs) {
        expected.push_back(
            {Kind::error, "Error", refusal(row.encrypts, "cannot open", at(base, input))});
    }
    for (const std::wstring& name : row.refused_outputs) {
        expected.push_back(
            {Kind::error, "Error", refusal(row.encrypts, "cannot create", at(output, name))});
    }
    ASSERT_FALSE(dialogs.boxes.empty());
    std::vector<RecordedBox> per_file(dialogs.boxes.begin(), dialogs.boxes.end() - 1);
    // Boxes come in the folder's listing order, which no row relies on.
    const auto by_text = [](const RecordedBox& a, const RecordedBox& b) { return a.text < b.text; };
    std::sort(per_file.begin(), per_file.end(), by_text);
    std::sort(expected.begin(), expected.end(), by_text);
    EXPECT_EQ(per_file, expected);
    const bool problems = !expected.empty() || row.unreadable_folders != 0;
    EXPECT_EQ(dialogs.boxes.back().title, problems ? "Completed with problems" : "Success");
    EXPECT_EQ(counts.written, row.written.size());
    EXPECT_EQ(counts.failed, expected.size());
    EXPECT_EQ(counts.output_existed, 0u);
    EXPECT_EQ(counts.unreadable_folders, row.unreadable_folders);
}

const std::vector<Row> windows_name_rows = {
    {.what = "notes. beside notes",
     .files = {{L"in/notes", "plain"}, {L"in/notes.", "dot"}},
     .written = {{L"notes..enc", "dot"}, {L"notes.enc", "plain"}}},
    {.what = "'notes ' beside notes",
     .files = {{L"in/notes", "plain"}, {L"in/notes ", "space"}},
     .written = {{L"notes .enc", "space"}, {L"notes.enc", "plain"}}},
    {.what = "input folder in. beside in",
     .files = {{L"in/a.txt", "in"}, {L"in./a.txt", "in."}},
     .input = L"in.",
     .written = {{L"a.txt.enc", "in."}}},
    {.what = "output folder out. beside out",
     .files = {{L"in/a.txt", "a"}},
     .output = L"out.",
     .written = {{L"a.txt.enc", "a"}},
     .left_empty = {L"out"}},
    {.what = "subfolders sub. and 'sub ' beside sub",
     .files = {{L"in/sub/a", "1"}, {L"in/sub./b", "2"}, {L"in/sub /c", "3"}},
     .written = {{L"a.enc", "1"}, {L"b.enc", "2"}, {L"c.enc", "3"}}},
    {.what = "subfolder sub. alone", .files = {{L"in/sub./x", "x"}}, .written = {{L"x.enc", "x"}}},
    {.what = "device names, encrypted",
     .files = {{L"in/aux.txt", "1"},
               {L"in/nul.tar.gz", "2"},
               {L"in/COM1.log", "3"},
               {L"in/CON", "4"},
               {L"in/lpt9", "5"},
               {L"in/plain.txt", "6"}},
     .written = {{L"plain.txt.enc", "6"}},
     .refused_outputs = {L"aux.txt.enc", L"nul.tar.gz.enc", L"COM1.log.enc", L"CON.enc",
                         L"lpt9.enc"}},
    // Each input is opened as the file it is, never as the device: its
    // salt and IV are read before the output's name is refused.
    {.what = "device names, decrypted",
     .encrypts = false,
     .files = {{L"in/aux.txt.enc", "1"},
               {L"in/nul.tar.gz.enc", "2"},
               {L"in/COM1.log.enc", "3"},
               {L"in/CON.enc", "4"},
               {L"in/lpt9.enc", "5"},
               {L"in/plain.txt.enc", "6"}},
     .written = {{L"plain.txt", "6"}},
     .refused_outputs = {L"aux.txt", L"nul.tar.gz", L"COM1.log", L"CON", L"lpt9"}},
    {.what = "notes..enc and 'notes .enc' beside notes.enc, decrypted",
     .encrypts = false,
     .files = {{L"in/notes.enc", "plain"}, {L"in/notes..enc", "dot"}, {L"in/notes .enc", "space"}},
     .written = {{L"notes", "plain"}},
     .refused_outputs = {L"notes.", L"notes "}},
    {.what = "folders in., sub., 'sub ' and out., decrypted",
     .encrypts = false,
     .files = {{L"in/a.txt.enc", "in"},
               {L"in./a.txt.enc", "in."},
               {L"in./sub./b.enc", "sub."},
               {L"in./sub /c.enc", "sub "},
               {L"in./sub/d.enc", "sub"}},
     .input = L"in.",
     .output = L"out.",
     .written = {{L"a.txt", "in."}, {L"b", "sub."}, {L"c", "sub "}, {L"d", "sub"}},
     .left_empty = {L"out"}},
    // What the run published in out. is passed over when the walk meets it
    // there, and only there: out beside it is another folder.
    {.what = "output folder out. inside the input, beside out",
     .encrypts = false,
     .files = {{L"in/a.enc.enc", "inner"}, {L"in/out/a.enc", "beside"}},
     .output = L"in/out.",
     .written = {{L"a", "beside"}, {L"a.enc", "inner"}}},
};

TEST(WindowsLiteralNames, EachNameIsReadAndWrittenAsItselfOrRefusedInOneBox)
{
    for (const Row& row : windows_name_rows) {
        for (const bool deep : {false, true}) {
            TempFolder folder;
            const fs::path base = deep ? deep_below(folder.path()) : folder.path();
            check_row(row, base);
            remove_tree(folder / (deep ? std::wstring(100, L'a') : L"in"));
            for (const wchar_t* top : {L"in.", L"out", L"out."}) {
                remove_tree(folder / top);
            }
        }
    }
}

// Names made on Linux, listed by Wine as the Linux file system holds them:
// tests/wine/foreign_names.sh makes them, as only the Unix side can, and
// tests/CMakeLists.txt runs these tests after it with the folder named in
// QUILLFEN_FOREIGN_NAMES. Each misreading has a file for it to read
// instead: "back\slash.txt" beside a folder "back" holding "slash.txt", and
// "z:x.txt" with an "x.txt" in the current folder, which is where a path
// "z:x.txt" on drive Z: leads.
TEST(WindowsForeignNames, ANameWithAColonOrABackslashIsRefusedNeverReadFromElsewhere)
{
    const char* fixture = std::getenv("QUILLFEN_FOREIGN_NAMES");
    if (fixture == nullptr) {
        GTEST_SKIP() << "run through ctest, after tests/wine/foreign_names.sh";
    }
    const fs::path top = fs::path(fixture).make_preferred();
    const fs::path current = at(top, L"current");
    put(at(current, L"x.txt"), "current folder");
    put_encrypted(at(current, L"x.txt.enc"), "current folder");
    const fs::path was_current = fs::current_path();
    fs::current_path(current);

    const std::vector<Row> rows = {
        {.what = "foreign names, encrypted",
         .files = {{L"in/back/slash.txt", "decoy"}},
         .output = L"out-e",
         .written = {{L"slash.txt.enc", "decoy"}},
         .refused_inputs = {L"in/z:x.txt", L"in/back\\slash.txt"},
         .unreadable_folders = 1},
        {.what = "foreign names, decrypted",
         .encrypts = false,
         .files = {{L"sealed/back/slash.txt.enc", "decoy"}},
         .input = L"sealed",
         .output = L"out-d",
         .written = {{L"slash.txt", "decoy"}},
         .refused_inputs = {L"sealed/z:x.txt.enc", L"sealed/back\\slash.txt.enc"}},
        // The output folder inside the input, met by the walk after the run
        // published slash.txt.enc there: the foreign name, whose last
        // component reads "slash.txt.enc", is still refused, not passed over
        // as the run's own output. It stays as it was, and cannot be opened.
        {.what = "foreign name in the output folder, decrypted",
         .encrypts = false,
         .files = {{L"sealed-around/slash.txt.enc.enc", "inner"}},
         .input = L"sealed-around",
         .output = L"sealed-around/out",
         .written = {{L"slash.txt.enc", "inner"}},
         .refused_inputs = {L"sealed-around/out/back\\slash.txt.enc"},
         .kept = {{L"back\\slash.txt.enc", "(cannot open: error 3)"}}},
    };
    for (const fs::path& base : {at(top, L"short"), deep_below(top)}) {
        for (const Row& row : rows) {
            check_row(row, base);
        }
    }
    fs::current_path(was_current);
}

}  // namespace
}  // namespace quillfen
