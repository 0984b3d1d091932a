#pragma once
// The failure texts of files.h, shared by its POSIX and Windows sides. Each
// failure reads "<what was being done> <path>: <reason>"; the texts below are
// the first part, and the reason is the operating system's message, except
// for the failures whose reason this program names itself. A temporary that
// stays behind reads "the temporary file <path> could not be removed:
// <reason>", to follow the failure that left it. Internal to platform/, but
// for windows_refused_input_error, which the folder run gives for a listed
// name that never reaches the file layer.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quillfen::platform {

namespace failure_text {
inline constexpr std::string_view cannot_open = "cannot open";
inline constexpr std::string_view cannot_read = "cannot read";
inline constexpr std::string_view cannot_write = "cannot write";
inline constexpr std::string_view cannot_create = "cannot create";
inline constexpr std::string_view cannot_inspect = "cannot inspect";
inline constexpr std::string_view temporary_file = "the temporary file";
inline constexpr std::string_view could_not_be_removed = "could not be removed";
}  // namespace failure_text

// A name that the drive will not store: ':' or '?' on a FAT or exFAT drive,
// say, or a character outside ASCII for some FAT drivers. The drivers report
// it in words meant for other faults ("No such file or directory",
// "Operation not permitted"), which would send the user looking for a
// missing or locked folder; callers make sure it is the name first.
// what() reads "cannot create <path>: the drive does not accept this file name".
std::system_error refused_name_error(const std::filesystem::path& path);

// A temporary file that stays behind after a failure because removing it
// failed with `reason`. what() reads "the temporary file <path> could not be
// removed: <the operating system's message>".
std::system_error temporary_left_error(const std::filesystem::path& temporary,
                                       std::error_code reason);
// A name that the drive may hold but Windows programs cannot use as itself
// (platform/windows_names.h), refused on Windows before anything is
// created. what() reads "cannot create <path>: Windows does not accept this
// file name".
std::system_error windows_refused_output_error(const std::filesystem::path& path);

// A name longer than the output folder's drive takes (255 UTF-16 units on
// NTFS, FAT32 and exFAT), refused on Windows before anything is created, in
// the words POSIX uses for it. what() reads "cannot create <path>: File name
// too long".
std::system_error windows_too_long_error(const std::filesystem::path& path);

// A listed name that Windows cannot open as itself (a ':' or a '\' in it),
// refused rather than read from elsewhere. what() reads "cannot open <path>:
// Windows does not accept this file name".
std::system_error windows_refused_input_error(const std::filesystem::path& path);

// A directory, FIFO, device or anything else that is not a regular file,
// refused by InputFile. what() reads "cannot open <path>: not a regular file".
std::system_error not_regular_file_error(const std::filesystem::path& path);

}  // namespace quillfen::platform
