#include "platform/posix_publish.h"

#include "platform/files.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

// The umask, read without changing it. umask(2) reads it only by setting
// it, for the whole process, and the window's other threads (Qt's, the
// desktop libraries') may create files meanwhile. Linux shows it in
// /proc/self/status since 4.7. Elsewhere it is set to 077 and back, so that
// a thread caught in between makes a file more private, never less.
mode_t current_umask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // "Umask:" is the second line; the first holds at most a short name.
        std::array<char, 4096> text{};
        const ssize_t got = ::read(fd, text.data(), text.size());
        ::close(fd);
        const std::string_view status(text.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
        constexpr std::string_view key = "\nUmask:";
        if (const auto at = status.find(key); at != std::string_view::npos) {
            const char* first = status.data() + at + key.size();
            const char* const last = status.data() + status.size();
            while (first < last && (*first == '\t' || *first == ' ')) {
                ++first;
            }
            unsigned value = 0;
            if (std::from_chars(first, last, value, 8).ec == std::errc()) {
                return static_cast<mode_t>(value & 0777);
            }
        }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// True when a file with a name of plain letters can be created, and is
// removed at once, in `folder`.
bool folder_takes_plain_names(int folder)
{
    const fs::path probe = temporary_name_for("quillfen", random_tag());
    const int fd =
        ::openat(folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlinkat(folder, probe.c_str(), 0);
    return true;
}

}  // namespace

bool lacks_rename_flag(int error)
{
    // ENOTSUP and EOPNOTSUPP are one value on Linux, not everywhere.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool lacks_hard_links(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV ||
           error == ENOSYS;
}

RenameOutcome rename_without_replacing(int folder, const fs::path& from, const fs::path& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    const int rename_error = errno;
    if (!lacks_rename_flag(rename_error)) {
        return {rename_error};
    }
    // Where the file system lacks the flag, a hard link is the same promise.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        if (::unlinkat(folder, from.c_str(), 0) != 0 && errno != ENOENT) {
            return {0, errno};
        }
        return {};
    }
    const int link_error = errno;
    if (!lacks_hard_links(link_error)) {
        return {link_error};
    }
    // FAT and exFAT drives (through FUSE) and SMB shares have neither. The
    // last resort is a plain rename once the name is seen to be free; the
    // look-up also finds a name that differs only in case. A file another
    // program creates under the name in the instant between the two would
    // be replaced: only on such file systems, and only in that instant.
    struct stat info {};
    if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return {EEXIST};
    }
    if (errno != ENOENT) {
        return {errno};
    }
    if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0) {
        return {errno};
    }
    return {};
}

mode_t ordinary_file_mode()
{
    return 0666 & ~current_umask();
}

bool drive_refuses_name(int error, int folder)
{
    // How drivers say no to a name: exfat-fuse with ENOENT (EILSEQ for bytes
    // that are not UTF-8), fusefat 0.1 with EPERM, fusefat 0.3 (on FUSE 3)
    // with EIO, to the look-up of the name as to its creation, the kernel's
    // FAT, exFAT and SMB clients with EINVAL. Each also has its ordinary
    // meaning (a missing folder, a locked one, a failing drive), so the name
    // is blamed only when a plain name can be created beside it.
    if (error != ENOENT && error != EPERM && error != EINVAL && error != EILSEQ && error != EIO) {
        return false;
    }
    return folder_takes_plain_names(folder);
}

}  // namespace quillfen::platform
