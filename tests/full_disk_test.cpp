// A real full disk: a small tmpfs mounted by the test (root only).

#include "folders/folder_operation.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::pattern_bytes;
using testing::RecordedBox;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::write_bytes;

class SmallDisk {
public:
    SmallDisk(const fs::path& where, const char* options) : where_(where)
    {
        mounted_ = ::mount("quillfen-test", where.c_str(), "tmpfs", 0, options) == 0;
        error_ = mounted_ ? "" : std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    fs::path where_;
    bool mounted_ = false;
    std::string error_;
};

TEST(FullDisk, AFileThatDoesNotFitFailsAloneAndLeavesNothing)
{
    TempFolder input;
    TempFolder mount_point;
    SmallDisk disk(mount_point.path(), "size=1m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    }
    write_bytes(input / "small.txt", pattern_bytes(1000));
    write_bytes(input / "large.bin", pattern_bytes(3 << 20));

    ScriptedDialogs dialogs({input.path(), mount_point.path()});
    const RunCounts counts = run_folder_operation(folder_encryption, "pw", dialogs);
    EXPECT_EQ(counts.written, 1u);
    EXPECT_EQ(counts.failed, 1u);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordedBox::Kind::error);
    EXPECT_EQ(dialogs.boxes[0].text, "An error occurred during encryption: cannot write " +
                                         (mount_point / "large.bin.enc").string() +
                                         ": No space left on device");
    EXPECT_EQ(dialogs.boxes[1].title, "Completed with problems");
    EXPECT_EQ(folder_names(mount_point.path()), std::vector<std::string>{"small.txt.enc"})
        << "no partial file under any name";
}

}  // namespace
}  // namespace quillfen
