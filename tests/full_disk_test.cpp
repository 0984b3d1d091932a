// A real full disk: a small tmpfs mounted by the test (root only).

#include "folders/folder_operation.h"
#include "folders/folder_walk.h"
#include "support/scratch_mount.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::pattern_bytes;
using testing::RecordedBox;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::write_bytes;

TEST(FullDisk, AFileThatDoesNotFitFailsAloneAndLeavesNothing)
{
    TempFolder input;
    TempFolder mount_point;
    // The disk holds 1 MiB. The 1000 bytes of small.txt fit with room to spare, while the 3 MiB of
    // large.bin cannot fit even on an empty disk, so the result does not depend on which file is
    // met first.
    QUILLFEN_MOUNT_OR_SKIP(disk, mount_point.path(), "size=1m");
    write_bytes(input / "small.txt", pattern_bytes(1000));
    write_bytes(input / "large.bin", pattern_bytes(3 << 20));

    ScriptedDialogs dialogs({input.path(), mount_point.path()});
    const RunCounts counts = run_folder_operation(folder_encryption, "pw", dialogs);
    EXPECT_EQ(counts.written, 1u);
    EXPECT_EQ(counts.failed, 1u);
    // One box for the file that failed and one to close the run. The small file gets none.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordedBox::Kind::error);
    EXPECT_EQ(dialogs.boxes[0].text, "An error occurred during encryption: cannot write " +
                                         (mount_point / "large.bin.enc").string() +
                                         ": No space left on device");
    EXPECT_EQ(dialogs.boxes[1].title, "Completed with problems");
    // The listing shows that the bytes written before the disk ran full were removed again, and
    // not left under the final name or a temporary one.
    EXPECT_EQ(folder_names(mount_point.path()), std::vector<std::string>{"small.txt.enc"})
        << "no partial file under any name";
}

// Files side by side in one batch take more room at once than one at a
// time: the batch must still write the files one at a time would, whether
// its files come from one folder or from a folder each.
class FullDiskBatch : public ::testing::TestWithParam<bool> {};

TEST_P(FullDiskBatch, WritesTheFilesThatOneAtATimeWould)
{
    const bool folder_each = GetParam();
    TempFolder input;
    TempFolder mount_point;
    QUILLFEN_MOUNT_OR_SKIP(disk, mount_point.path(), "size=10m");
    const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin", "d.bin"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path folder = folder_each ? input / ("in_" + names[i]) : input.path();
        fs::create_directories(folder);
        write_bytes(folder / names[i],
                    pattern_bytes(std::size_t{4} << 20, static_cast<unsigned>(i)));
    }
    std::vector<std::string> walk_order;
    walk_folder_tree(
        input.path(),
        {.entry = [&](const WalkedEntry& file) { walk_order.push_back(file.name.string()); },
         .unreadable_folder = [](const fs::path&) {}});
    ASSERT_EQ(walk_order.size(), names.size());

    ScriptedDialogs dialogs({input.path(), mount_point.path()});
    const RunCounts counts = run_folder_operation(folder_encryption, "pw", dialogs);
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(counts.failed, 2u);
    // The first two in walk order, their boxes in that order too.
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(dialogs.boxes[i].text, "An error occurred during encryption: cannot write " +
                                             (mount_point / (walk_order[i + 2] + ".enc")).string() +
                                             ": No space left on device");
    }
    std::vector<std::string> written = {walk_order[0] + ".enc", walk_order[1] + ".enc"};
    std::sort(written.begin(), written.end());
    EXPECT_EQ(folder_names(mount_point.path()), written) << "no partial file under any name";
}

INSTANTIATE_TEST_SUITE_P(Layouts, FullDiskBatch, ::testing::Values(false, true),
                         [](const auto& info) {
                             // Gives the two variants readable names in the test list in place of
                             // an index.
                             return info.param ? "folder_each" : "one_folder";
                         });

}  // namespace
}  // namespace quillfen
