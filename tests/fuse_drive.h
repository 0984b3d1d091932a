#pragma once
// A FAT or exFAT image, made with mkfs and mounted through FUSE over a folder
// for the length of one test: the drives people carry encrypted copies on,
// whose file systems have neither a no-replace rename nor hard links and
// refuse some names. This kernel has no FAT or exFAT driver of its own.
// exfat-fuse mounts only a block device as root, so its image goes through a
// loop device. Mounting needs root and /dev/fuse; a test that cannot mount
// skips with the reason.

#include <filesystem>
#include <string>
#include <vector>

namespace quillfen::testing {

enum class DriveFormat { exfat, fat };

class FuseDrive {
public:
    // The image is made in `work`, which must outlive the drive; the drive is
    // mounted on `work`/drive.
    FuseDrive(const std::filesystem::path& work, DriveFormat format);
    ~FuseDrive();
    FuseDrive(const FuseDrive&) = delete;
    FuseDrive& operator=(const FuseDrive&) = delete;

    bool mounted() const noexcept { return mounted_; }
    // Why mounting failed, for the skip message.
    const std::string& failure() const noexcept { return failure_; }
    const std::filesystem::path& path() const noexcept { return where_; }

private:
    // Runs a command with its output in the log; true when it exits with 0.
    bool run(const std::vector<std::string>& command);
    std::string log_text() const;

    std::filesystem::path log_;
    std::filesystem::path where_;
    std::string loop_device_;
    bool mounted_ = false;
    std::string failure_;
};

}  // namespace quillfen::testing
