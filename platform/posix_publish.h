#pragma once
// What OutputFile needs on POSIX beyond single system calls: moving a file to
// its final name without replacing anything on every file system, the mode
// of an ordinary new file, and telling a name the drive refuses from a
// folder that is missing or locked.

#include <sys/types.h>

#include <filesystem>

namespace quillfen::platform {

// Moves `from` to `to` unless something is at `to`. Returns 0, or the errno
// of the failure: EEXIST when `to` is taken.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// 0666 less the process's umask: the mode open(2) gives a new file.
mode_t ordinary_file_mode();

// True when `error`, met while creating a file or renaming one to `path`,
// means that the drive refuses the name itself.
bool drive_refuses_name(int error, const std::filesystem::path& path);

}  // namespace quillfen::platform
