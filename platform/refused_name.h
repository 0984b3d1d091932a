#pragma once
// The failure for a name that the drive will not store: ':' or '?' on a FAT
// or exFAT drive, say, or a character outside ASCII for some FAT drivers.
// The drivers report it in words meant for other faults ("No such file or
// directory", "Operation not permitted"), which would send the user looking
// for a missing or locked folder; callers make sure it is the name first.

#include <filesystem>
#include <system_error>

namespace quillfen::platform {

// what() reads "cannot create <path>: the drive does not accept this file name".
std::system_error refused_name_error(const std::filesystem::path& path);

}  // namespace quillfen::platform
