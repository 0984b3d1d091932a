#pragma once
// What OutputFile needs on POSIX beyond single system calls: moving a file to
// its final name without replacing anything on every file system, the mode
// of an ordinary new file, and telling a name the drive refuses from a
// folder that is missing or locked.
//
// Linux first: the no-replace rename is renameat2(RENAME_NOREPLACE), a Linux
// call (glibc 2.28), so as it stands this builds for Linux only; another
// POSIX system needs its own rename here. The umask is read from
// /proc/self/status (Linux 4.7). The fallbacks are for drives and kernels,
// not systems: a hard link, then a checked rename, where a file system lacks
// the flag; setting the umask and back where /proc does not show it.

#include <sys/types.h>

#include <filesystem>

namespace quillfen::platform {

struct RenameOutcome {
    // 0, or the errno of the failure: EEXIST when the name is taken.
    int error = 0;
    // Published by a hard link whose first name then could not be removed:
    // the errno of that removal. The file is published all the same.
    int first_name_left = 0;
};

// Which errors of renameat2 mean "not supported here" (the flag, or the
// call), and which of link's mean "no hard links here": each moves on to the
// next way.
bool lacks_rename_flag(int error);
bool lacks_hard_links(int error);

// Moves `from` to `to`, both names in the open folder `folder`, unless
// something is at `to`.
RenameOutcome rename_without_replacing(int folder, const std::filesystem::path& from,
                                       const std::filesystem::path& to);

// 0666 less the process's umask: the mode open(2) gives a new file.
mode_t ordinary_file_mode();

// True when `error`, met while creating, looking up or renaming to a name in
// the open `folder`, means that the drive refuses the name itself.
bool drive_refuses_name(int error, int folder);

}  // namespace quillfen::platform
