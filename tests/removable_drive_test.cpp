// FAT and exFAT drives, as USB sticks come, mounted through FUSE: file systems
// with neither a no-replace rename nor hard links, that keep no modes, ignore
// case and refuse some characters in names. Runs in both directions must
// write every file, a name the drive refuses must fail on its own and say
// so, and a name taken while a file is written must still not be replaced.

#include "support/fault_fixture.h"
#include "support/key_interference.h"
#include "fuse_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillfen::testing {

void PrintTo(DriveFormat format, std::ostream* out)
{
    *out << (format == DriveFormat::exfat ? "exFAT" : "FAT");
}

namespace {

namespace fs = std::filesystem;
using Kind = RecordedBox::Kind;

constexpr std::string_view refused_name = "the drive does not accept this file name";

// "<kind> <title>: <text>" for each box, so that a failing comparison reads.
std::vector<std::string> boxes_of(const ScriptedDialogs& dialogs)
{
    std::vector<std::string> lines;
    for (const RecordedBox& box : dialogs.boxes) {
        const char* kind = box.kind == Kind::information ? "information"
                           : box.kind == Kind::warning   ? "warning"
                                                         : "error";
        lines.push_back(std::string(kind) + " " + box.title + ": " + box.text);
    }
    return lines;
}

// The fault fixture with its output folder on a freshly made drive.
class RemovableDrive : public FaultTest, public ::testing::WithParamInterface<DriveFormat> {
protected:
    void SetUp() override
    {
        drive_.emplace(top.path(), GetParam());
        if (!drive_->mounted()) {
            GTEST_SKIP() << "cannot mount a FUSE drive: " << drive_->failure();
        }
        output = drive_->path() / "output";
        FaultTest::SetUp();
    }

    // Unmounted before the fixture's folder, which holds the image, goes.
    std::optional<FuseDrive> drive_;
};

TEST_P(RemovableDrive, EncryptsOntoItAndDecryptsFromIt)
{
    fs::create_directory(input / "sub");
    write_bytes(input / "photo.jpg", pattern_bytes(300'000, 2));
    write_bytes(input / "sub" / "empty.txt", "");

    ScriptedDialogs encrypting({input, output});
    EXPECT_TRUE(run_folder_operation(folder_encryption, fault_password, encrypting).all_done());
    EXPECT_EQ(boxes_of(encrypting),
              std::vector<std::string>{"information Success: Encryption completed successfully."});
    EXPECT_EQ(folder_names(output),
              (std::vector<std::string>{"empty.txt.enc", "good.txt.enc", "photo.jpg.enc"}));

    const fs::path decrypted = drive_->path() / "decrypted";
    fs::create_directory(decrypted);
    ScriptedDialogs decrypting({output, decrypted});
    EXPECT_TRUE(run_folder_operation(folder_decryption, fault_password, decrypting).all_done());
    EXPECT_EQ(boxes_of(decrypting),
              std::vector<std::string>{"information Success: Decryption completed successfully."});
    EXPECT_EQ(folder_names(decrypted),
              (std::vector<std::string>{"empty.txt", "good.txt", "photo.jpg"}));
    EXPECT_EQ(read_bytes(decrypted / "good.txt"), pattern_bytes(5000));
    EXPECT_EQ(read_bytes(decrypted / "photo.jpg"), pattern_bytes(300'000, 2));
    EXPECT_EQ(read_bytes(decrypted / "empty.txt"), "");
}

TEST_P(RemovableDrive, ANameTheDriveRefusesFailsAloneAndSaysSo)
{
    const std::string name = "a:b?.txt";
    write_bytes(input / name, "refused");
    const SortedBoxes encrypting = run(folder_encryption);
    EXPECT_EQ(encrypting.errors,
              std::vector<std::string>{error_text(encryption_error, "cannot create",
                                                  output / (name + ".enc"), refused_name)});
    EXPECT_EQ(encrypting.closing, encryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt.enc"});

    // The same name coming back from a folder that could hold it.
    fs::remove_all(output);
    fs::create_directory(output);
    make_input_encrypted();
    const SortedBoxes decrypting = run(folder_decryption);
    EXPECT_EQ(decrypting.errors,
              std::vector<std::string>{
                  error_text(decryption_error, "cannot create", output / name, refused_name)});
    EXPECT_EQ(decrypting.closing, decryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt"});
}

TEST_P(RemovableDrive, AMissingOutputFolderIsStillSaidToBeMissing)
{
    // exfat-fuse refuses a name with the same ENOENT.
    fs::remove(output);
    const SortedBoxes boxes = run(folder_encryption);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{error_text(encryption_error, "cannot create",
                                                                output / "good.txt.enc",
                                                                "No such file or directory")});
    EXPECT_EQ(boxes.closing, encryption_problems(0, 1, 1));
}

TEST_P(RemovableDrive, ANameTakenWhileTheFileIsWrittenIsNotReplaced)
{
    make_input_encrypted();
    // The drive ignores case: this is the name good.txt.
    const fs::path planted = output / "GOOD.TXT";
    ScriptedDialogs dialogs;
    // Planted while the key is derived: after the output's name was seen
    // free, before the file is published.
    EXPECT_EQ(decrypt_while_deriving_key(input / "good.txt.enc", fault_password, output, dialogs,
                                         [&] { write_bytes(planted, "planted meanwhile"); }),
              FileOutcome::exists);
    EXPECT_EQ(boxes_of(dialogs),
              std::vector<std::string>{"warning File Exists: Decrypted file already exists: " +
                                       (output / "good.txt").string()});
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"GOOD.TXT"});
    EXPECT_EQ(read_bytes(planted), "planted meanwhile");
}

// Two names of one listing that the drive takes for one, in one batch: the
// second in listing order meets the first's output, as it would one at a
// time, and is not written.
TEST_P(RemovableDrive, NamesDifferingOnlyInCaseInOneBatch)
{
    write_bytes(input / "Photo.jpg", pattern_bytes(300'000, 3));
    write_bytes(input / "photo.jpg", pattern_bytes(200'000, 4));
    std::vector<fs::path> listing;
    for (const auto& entry : fs::directory_iterator(input)) {
        if (entry.path().filename() != "good.txt") {
            listing.push_back(entry.path());
        }
    }
    ASSERT_EQ(listing.size(), 2u);
    const fs::path first = listing[0];
    const fs::path second = listing[1];

    ScriptedDialogs dialogs({input, output});
    const RunCounts counts = run_folder_operation(folder_encryption, fault_password, dialogs);
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(counts.output_existed, 1u);
    EXPECT_EQ(counts.failed, 0u);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(boxes_of(dialogs)[0], "warning File Exists: Encrypted file already exists: " +
                                        (output / (second.filename().string() + ".enc")).string());
    EXPECT_EQ(dialogs.boxes[1].title, "Completed with problems");
    // The drive keeps the first one's name and content.
    std::vector<std::string> written = {first.filename().string() + ".enc", "good.txt.enc"};
    std::sort(written.begin(), written.end());
    EXPECT_EQ(folder_names(output), written);
    const fs::path back = top / "back";
    fs::create_directory(back);
    ScriptedDialogs quiet;
    ASSERT_EQ(
        decrypt_file(output / (first.filename().string() + ".enc"), fault_password, back, quiet),
        FileOutcome::written);
    EXPECT_EQ(read_bytes(back / first.filename()), read_bytes(first));
}

INSTANTIATE_TEST_SUITE_P(Formats, RemovableDrive,
                         ::testing::Values(DriveFormat::exfat, DriveFormat::fat),
                         [](const auto& info) {
                             return info.param == DriveFormat::exfat ? "exFAT" : "FAT";
                         });

}  // namespace
}  // namespace quillfen::testing
