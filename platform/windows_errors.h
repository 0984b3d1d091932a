#pragma once
// Win32 error codes as the Windows side of platform/ reports them: the
// system's own text, in UTF-8, and the codes that mean a name is taken or
// refused. Internal to platform/.

#include "platform/windows_api.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quillfen::platform {

// Win32 error codes with the system's own text (FormatMessageW), in UTF-8;
// comparable with std::errc as system_category codes are.
const std::error_category& windows_category();

// Throws "<doing> <path>: <the system's text for error>".
[[noreturn]] void throw_windows_error(DWORD error, std::string_view doing,
                                      const std::filesystem::path& path);

// The name is taken.
bool is_exists_error(DWORD error);

// How Windows says no to a name (characters a FAT or exFAT drive or an SMB
// server refuses); a missing folder (ERROR_PATH_NOT_FOUND) or a locked one
// (ERROR_ACCESS_DENIED) has codes of its own.
bool is_refused_name_error(DWORD error);

}  // namespace quillfen::platform
