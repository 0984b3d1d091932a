#pragma once
// The calls in which the portable part of files.h (portable_files.cpp)
// differs by platform, defined in posix_files.cpp and windows_files.cpp.
// Internal to platform/.

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quillfen::platform::native {

// Reads up to `size` bytes into `data`; 0 at the end of the file. Throws
// "cannot read <path>: ..." on failure.
std::size_t read_some(NativeHandle handle, std::uint8_t* data, std::size_t size,
                      const std::filesystem::path& path);

// Creates `temporary_name` in `folder` for writing, failing if anything has
// that name, and sets `handle`. False when the name was taken; any other
// failure throws "cannot create <final_path>: ...", a name the drive refuses
// as refused_name_error(final_path), a folder that did not open with its
// error.
bool create_exclusive(const FolderHandle& folder, const std::filesystem::path& temporary_name,
                      const std::filesystem::path& final_path, NativeHandle& handle);

// Every try found its name taken: throws the platform's "file exists" as
// "cannot create <final_path>: ...".
[[noreturn]] void throw_no_free_name(const std::filesystem::path& final_path);

void close(NativeHandle handle) noexcept;
// Removes `name` from `folder`; the failure, or nothing when it is gone (or
// was never there).
std::error_code remove(const FolderHandle& folder, const std::filesystem::path& name) noexcept;

// Moves the read position of `handle` back to the start of the file.
void rewind(NativeHandle handle, const std::filesystem::path& path);

}  // namespace quillfen::platform::native
