// Batches take the next files in walk order whatever folder they are in: a
// tree of small folders fills them as one folder does, and every box, file
// and count is still what one file at a time gives, faults included.

#include "cipher/file_batch.h"
#include "folders/folder_walk.h"
#include "support/fault_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

class BatchAcrossFolders : public FaultTest {
protected:
    // The files of `input` in the order the run's walk meets them.
    std::vector<fs::path> walk_order() const
    {
        std::vector<fs::path> files;
        walk_folder_tree(input,
                         {.entry = [&](const WalkedEntry& file) { files.push_back(file.path); },
                          .unreadable_folder = [](const fs::path&) {}});
        return files;
    }
};

// Six files in three folders (and good.txt above them) go as one batch on a
// processor that takes six or more; one of them, changed while the keys are
// derived, fails in its place; the rest decrypt back to their bytes.
TEST_F(BatchAcrossFolders, FilesOfSeveralFoldersShareABatchAndFaultsKeepTheirPlace)
{
    const std::vector<std::string> names = {"one/a", "one/b",   "two/c",
                                            "two/d", "three/e", "three/f"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        fs::create_directories((input / names[i]).parent_path());
        write_bytes(input / names[i], pattern_bytes(2000 + 300 * i, static_cast<unsigned>(i)));
    }
    const fs::path changing = input / "two/d";
    std::vector<std::size_t> runs;
    bool opened = false;
    bool changed = false;
    FileBatchSeams seams;
    seams.before_open = [&](const fs::path& file) { opened = opened || file == changing; };
    // Changed while the keys of its own batch are derived.
    seams.derive_keys = [&](std::span<const KeyRequest> requests) {
        runs.push_back(requests.size());
        if (opened && !changed) {
            fs::resize_file(changing, 48);
            changed = true;
        }
        return derive_keys(requests);
    };
    const std::vector<fs::path> order = walk_order();
    ScriptedDialogs dialogs({input, output});
    const RunCounts counts =
        run_folder_operation(folder_encryption, fault_password, dialogs, seams);

    EXPECT_EQ(counts.written, 6u);
    EXPECT_EQ(counts.failed, 1u);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, error_text(encryption_error, "cannot encrypt", changing,
                                                "the file changed while it was being read"));
    EXPECT_EQ(dialogs.boxes[1].text, encryption_problems(6, 7, 1));
    // The good.txt at the top and the six below it: the batches cross the
    // folders' bounds, up to the processor's width.
    const std::size_t width = file_batch_width();
    std::vector<std::size_t> expected_runs;
    for (std::size_t left = order.size(); left != 0; left -= std::min(left, width)) {
        expected_runs.push_back(std::min(left, width));
    }
    EXPECT_EQ(runs, expected_runs);

    const fs::path back = top / "back";
    fs::create_directory(back);
    ScriptedDialogs quiet({output, back});
    ASSERT_TRUE(run_folder_operation(folder_decryption, fault_password, quiet).all_done());
    for (const fs::path& source : order) {
        if (source == changing) {
            EXPECT_FALSE(fs::exists(back / source.filename()));
        } else {
            EXPECT_EQ(read_bytes(back / source.filename()), read_bytes(source)) << source;
        }
    }
}

// Two folders holding the same names, each name good in one folder and not
// decryptable in the other. One at a time, whichever of a name the walk
// meets second finds the first one's output there and is passed over, even
// when it could not have been decrypted; a batch holding both must say the
// same, not the decryption's failure.
TEST_F(BatchAcrossFolders, TheSameNameInALaterFolderMeetsTheEarlierOutputAsOneAtATime)
{
    const fs::path plain = top / "plain";
    const fs::path encrypted = top / "encrypted";
    fs::create_directory(plain);
    fs::create_directory(encrypted);
    write_bytes(plain / "x.jpg", pattern_bytes(4000, 1));
    write_bytes(plain / "y.jpg", pattern_bytes(5000, 2));
    ScriptedDialogs encrypting({plain, encrypted});
    ASSERT_TRUE(run_folder_operation(folder_encryption, fault_password, encrypting).all_done());
    // Salt, IV and one block whose padding never comes out valid under the
    // password (checked: OpenSSL refuses it).
    const std::string undecryptable(48, '\x5a');
    fs::remove_all(input);
    fs::create_directories(input / "one");
    fs::create_directories(input / "two");
    fs::copy_file(encrypted / "x.jpg.enc", input / "one/x.jpg.enc");
    write_bytes(input / "one/y.jpg.enc", undecryptable);
    write_bytes(input / "two/x.jpg.enc", undecryptable);
    fs::copy_file(encrypted / "y.jpg.enc", input / "two/y.jpg.enc");

    // What one file at a time gives, in walk order.
    std::vector<std::string> expected;
    std::set<std::string> written;
    for (const fs::path& source : walk_order()) {
        const std::string name = source.stem().string();
        if (written.contains(name)) {
            expected.push_back("Decrypted file already exists: " + (output / name).string());
        } else if (read_bytes(source) == undecryptable) {
            expected.push_back(error_text(decryption_error, "cannot decrypt", source,
                                          "wrong password or damaged file"));
        } else {
            written.insert(name);
        }
    }
    ScriptedDialogs dialogs({input, output});
    run_folder_operation(folder_decryption, fault_password, dialogs);
    std::vector<std::string> shown;
    for (const RecordedBox& box : dialogs.boxes) {
        shown.push_back(box.text);
    }
    ASSERT_FALSE(shown.empty());
    shown.pop_back();  // the closing box
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(read_bytes(output / "x.jpg"), read_bytes(plain / "x.jpg"));
    EXPECT_EQ(read_bytes(output / "y.jpg"), read_bytes(plain / "y.jpg"));
}

}  // namespace
}  // namespace quillfen::testing
