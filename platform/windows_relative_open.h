#pragma once
// Opening a name relative to an open folder on Windows, and renaming a file
// into one: NtCreateFile and NtSetInformationFile with the folder's handle as
// their root directory, taken from ntdll.dll when first needed.
// (SetFileInformationByHandle takes a root directory too, but Wine makes its
// name absolute first, which the root then refuses.) Win32 has no relative open; a path would
// be resolved anew, through whatever the folder's path leads to by then.
// Internal to platform/.

#include "platform/windows_api.h"

#include <cstdint>
#include <filesystem>

namespace quillfen::platform {

// NtCreateFile's options (winternl.h), by the names used here.
inline constexpr ULONG open_existing_name = 0x1;         // FILE_OPEN
inline constexpr ULONG create_new_name = 0x2;            // FILE_CREATE
inline constexpr ULONG option_folder = 0x1;              // FILE_DIRECTORY_FILE
inline constexpr ULONG option_not_folder = 0x40;         // FILE_NON_DIRECTORY_FILE
inline constexpr ULONG option_synchronous = 0x20;        // FILE_SYNCHRONOUS_IO_NONALERT
inline constexpr ULONG option_sequential = 0x4;          // FILE_SEQUENTIAL_ONLY
inline constexpr ULONG option_backup = 0x4000;           // FILE_OPEN_FOR_BACKUP_INTENT
inline constexpr ULONG option_reparse_point = 0x200000;  // FILE_OPEN_REPARSE_POINT

// Others may read, write, rename or remove meanwhile, as POSIX lets them.
inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct RelativeOpen {
    ACCESS_MASK access;
    ULONG share;
    ULONG disposition;  // open_existing_name or create_new_name
    ULONG options;      // option_synchronous is always added
    ULONG attributes = 0;
};

// Opens `name`, a single component, in the open folder `folder`. The handle,
// or INVALID_HANDLE_VALUE with the failure as a Win32 error code in `error`.
HANDLE open_relative(HANDLE folder, const std::filesystem::path& name, const RelativeOpen& how,
                     DWORD& error);

// Renames the open `file` to `name` in the open folder `folder`, never
// replacing what has that name (NtSetInformationFile, FileRenameInformation,
// with the folder as root directory). True, or false with the failure as a
// Win32 error code in `error`; a name taken gives ERROR_ALREADY_EXISTS.
bool rename_relative(HANDLE file, HANDLE folder, const std::filesystem::path& name, DWORD& error);

// The open file's number on its volume (NtQueryInformationFile,
// FileInternalInformation), which asks nothing of the volume itself: Wine
// looks a volume up through the path a file was opened under, and fails
// once a folder above it is renamed. False when it cannot be read.
bool file_number(HANDLE file, std::uint64_t& number);

// True when the open file or folder is a symbolic link or a junction (mount
// point), as a handle opened with option_reparse_point may be: the reparse
// points that lead elsewhere. Others (files kept in the cloud, deduplicated
// files) are the files themselves to whoever opens them.
bool is_link(HANDLE handle);

// The error a link met where a file or folder was listed is refused with.
inline constexpr DWORD link_refused = ERROR_CANT_ACCESS_FILE;

}  // namespace quillfen::platform
