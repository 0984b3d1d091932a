/*
 * Mounts a tmpfs over a folder in the constructor and detaches it in the destructor, keeping the
 * error text instead of throwing when the mount fails.
 */
#include "support/scratch_mount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace quillfen::testing {

ScratchMount::ScratchMount(const std::filesystem::path& where, const std::string& options)
    : where_(where)
{
    // "ro" is a mount flag, not a tmpfs option.
    unsigned long flags = 0;
    std::string data = options;
    if (data == "ro") {
        flags = MS_RDONLY;
        data.clear();
    }
    mounted_ = ::mount("quillfen-test", where.c_str(), "tmpfs", flags, data.c_str()) == 0;
    if (!mounted_) {
        failure_ = std::strerror(errno);
    }
}

ScratchMount::~ScratchMount()
{
    // MNT_DETACH takes the mount away even while files on it are still open.
    if (mounted_) {
        ::umount2(where_.c_str(), MNT_DETACH);
    }
}

}  // namespace quillfen::testing
