// Entries that are not regular files: FIFOs are never opened, dangling links
// fail on their own.

#include "folders/folder_operation.h"
#include "platform/display_path.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::RecordedBox;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::write_bytes;

TEST(SpecialFiles, FifosAreSkippedAndDanglingLinksFail)
{
    TempFolder input;
    TempFolder output;
    write_bytes(input / "plain.txt", "plain");
    ASSERT_EQ(::mkfifo((input / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((input / "pipe.enc").c_str(), 0600), 0);  // not selected for encryption
    fs::create_symlink(input / "gone", input / "dangling");

    // Opening the FIFO would block forever; reaching the closing box proves it was not.
    ScriptedDialogs dialogs({input.path(), output.path()});
    const RunCounts counts = run_folder_operation(folder_encryption, "pw", dialogs);
    EXPECT_EQ(counts.selected, 3u);
    EXPECT_EQ(counts.not_regular, 1u);
    EXPECT_EQ(counts.failed, 1u);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, "An error occurred during encryption: cannot open " +
                                         (input / "dangling").string() +
                                         ": No such file or directory");
    EXPECT_EQ(dialogs.boxes[1],
              (RecordedBox{RecordedBox::Kind::warning, "Completed with problems",
                           "Encryption finished, but some files were not encrypted.\n"
                           "Encrypted: 1 of 3\n"
                           "Skipped, not a regular file: 1\n"
                           "Failed: 1"}));
    EXPECT_EQ(folder_names(output.path()), std::vector<std::string>{"plain.txt.enc"});
}

// Should a folder or a FIFO take a file's place after the walk, opening it
// for reading refuses it in the words of every other failure, without waiting
// for a writer.
TEST(SpecialFiles, InputFileRefusesFoldersAndFifos)
{
    TempFolder folder;
    fs::create_directory(folder / "sub");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    for (const fs::path& path : {folder / "sub", folder / "pipe"}) {
        try {
            platform::InputFile input(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const std::system_error& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "cannot open " + display_path(path) + ": not a regular file");
        }
    }
}

}  // namespace
}  // namespace quillfen
