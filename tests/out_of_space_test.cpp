// A full drive met part-way through a batch, through the batch's write seam:
// a drive of fixed size under the output folder, whose every write fails as
// a full drive's does once the folder's files, temporaries included, would
// outgrow it. Runs anywhere, without root and under Wine; the same on a real
// full drive is in full_disk_test.cpp.

#include "cipher/file_batch_seams.h"
#include "folders/folder_operation.h"
#include "platform/display_path.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::pattern_bytes;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::write_bytes;

constexpr std::size_t file_size = std::size_t{4} << 20;
constexpr std::uintmax_t drive_size = std::uintmax_t{10} << 20;

// The drive's failure for a write into the output at `output_path`, in the
// words the file layer uses for its own.
std::system_error drive_full(const fs::path& output_path)
{
    return std::system_error(std::make_error_code(std::errc::no_space_on_device),
                             "cannot write " + display_path(output_path));
}

FileBatchSeams small_drive(const fs::path& folder)
{
    FileBatchSeams seams;
    seams.before_write = [folder](const fs::path& output_path, std::size_t bytes) {
        std::uintmax_t used = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            used += fs::file_size(entry.path());
        }
        if (used + bytes > drive_size) {
            throw drive_full(output_path);
        }
    };
    return seams;
}

std::vector<std::string> listing_of(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

struct Direction {
    bool decrypts;
};

void PrintTo(const Direction& direction, std::ostream* out)
{
    *out << (direction.decrypts ? "decryption" : "encryption");
}

class OutOfSpace : public ::testing::TestWithParam<Direction> {};

// Four files of 4 MiB onto 10 MiB. Encrypted side by side in one batch
// they fill the drive while every one of them is part-written; one at a
// time, the first two fit whole and the last two do not. The batch must give
// what one at a time gives: the first two written, the last two failing each
// with a box of its own, in listing order, and nothing else on the drive.
// Decryption, which goes file after file, must end the same.
TEST_P(OutOfSpace, ABatchWritesTheFilesThatOneAtATimeWould)
{
    const bool decrypts = GetParam().decrypts;
    const FolderOperation& operation = decrypts ? folder_decryption : folder_encryption;
    TempFolder plain;
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) {
        write_bytes(plain / name, pattern_bytes(file_size, static_cast<unsigned>(name[0])));
    }
    TempFolder encrypted;
    TempFolder drive;
    fs::path input = plain.path();
    if (decrypts) {
        ScriptedDialogs dialogs({plain.path(), encrypted.path()});
        ASSERT_TRUE(run_folder_operation(folder_encryption, "pw", dialogs).all_done());
        input = encrypted.path();
    }
    const std::vector<std::string> listing = listing_of(input);
    ASSERT_EQ(listing.size(), 4u);
    const auto output_of = [&](const std::string& name) {
        return drive / operation.files->output_name(name);
    };

    ScriptedDialogs dialogs({input, drive.path()});
    const RunCounts counts =
        run_folder_operation(operation, "pw", dialogs, small_drive(drive.path()));
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(counts.failed, 2u);
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(dialogs.boxes[i].kind, testing::RecordedBox::Kind::error);
        EXPECT_EQ(dialogs.boxes[i].text, std::string(operation.files->error_prefix) +
                                             drive_full(output_of(listing[i + 2])).what());
    }
    EXPECT_EQ(dialogs.boxes[2].title, "Completed with problems");
    std::vector<std::string> written = {output_of(listing[0]).filename().string(),
                                        output_of(listing[1]).filename().string()};
    std::sort(written.begin(), written.end());
    EXPECT_EQ(folder_names(drive.path()), written) << "no partial file under any name";
    if (decrypts) {
        for (std::size_t i = 0; i < 2; ++i) {
            const fs::path output = output_of(listing[i]);
            EXPECT_EQ(testing::read_bytes(output), testing::read_bytes(plain / output.filename()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, OutOfSpace,
                         ::testing::Values(Direction{false}, Direction{true}),
                         [](const ::testing::TestParamInfo<Direction>& info) {
                             return info.param.decrypts ? "Decryption" : "Encryption";
                         });

}  // namespace
}  // namespace quillfen
