/*
 * Makes a small FAT or exFAT drive out of an image file and mounts it through FUSE for as long as
 * the object lives. The constructor formats and mounts by running command line tools one after
 * another, and the destructor unmounts and then releases the loop device. All the tools share one
 * log file, which supplies both the loop device's name and the reason for a failure. Since each
 * command empties that log, it has to be read before the next one runs.
 */
#include "fuse_drive.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

// POSIX has programs declare this themselves; the spawned tools inherit it.
extern char** environ;

namespace quillfen::testing {

namespace fs = std::filesystem;

namespace {

// Room for a few files of some hundred kilobytes; FAT makes this FAT16.
constexpr std::uintmax_t image_size = 32 << 20;

// A mounted folder lies on another device than its parent. If either stat fails the answer is no.
bool is_mount_point(const fs::path& path)
{
    struct stat here {};
    struct stat above {};
    return ::stat(path.c_str(), &here) == 0 && ::stat((path / "..").c_str(), &above) == 0 &&
           here.st_dev != above.st_dev;
}

}  // namespace

FuseDrive::FuseDrive(const fs::path& work, DriveFormat format)
    : log_(work / "mount.log"), where_(work / "drive")
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        failure_ = "/dev/fuse is not available";
        return;
    }
    const fs::path image = work / "drive.img";
    fs::create_directory(where_);
    // The stream only creates the file; resize_file then gives it its full length without writing
    // the content.
    std::ofstream(image).close();
    fs::resize_file(image, image_size);
    if (format == DriveFormat::exfat) {
        if (!run({"mkfs.exfat", image}) || !run({"losetup", "--find", "--show", image})) {
            failure_ = log_text();
            return;
        }
        // losetup --show prints the device it picked, so the log now holds just that name.
        loop_device_ = log_text();
        mounted_ = run({"mount.exfat-fuse", loop_device_, where_});
    } else {
        // fusefat mounts read-only unless told "rw+".
        mounted_ = run({"mkfs.vfat", image}) && run({"fusefat", "-o", "rw+", image, where_});
    }
    // A tool can exit with success without a drive being in place, so the folder itself is checked
    // too.
    mounted_ = mounted_ && is_mount_point(where_);
    if (!mounted_) {
        failure_ = log_text();
    }
}

FuseDrive::~FuseDrive()
{
    if (mounted_ && ::umount2(where_.c_str(), 0) != 0) {
        // Busy: let it go once the last file in it is closed.
        ::umount2(where_.c_str(), MNT_DETACH);
    }
    if (!loop_device_.empty()) {
        // Comes after the unmounting, because the drive still uses the device until then.
        run({"losetup", "--detach", loop_device_});
    }
}

// Runs one tool, found through PATH, and waits for it; true only if it exited with 0. The argument
// pointers borrow from the command, which outlives the call.
bool FuseDrive::run(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const auto& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Standard input from nowhere; both outputs into the log, so that a
    // daemon keeps no pipe of the test runner open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1, which it copies.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::ofstream(log_) << command[0] << " is not installed";
        return false;
    }
    int status = 0;
    // A signal may interrupt the wait, which is then simply taken up again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string FuseDrive::log_text() const
{
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    std::string result = text.str();
    // The device name is passed on as an argument, where a trailing newline would be part of the
    // path.
    while (!result.empty() && result.back() == '\n') {
        result.pop_back();
    }
    return result;
}

}  // namespace quillfen::testing
