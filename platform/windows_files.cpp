// Windows side of platform/files.h: the wide-character Win32 file functions,
// so every path reaches the file system as the UTF-16 it is. Reading here;
// temporaries and their publishing in windows_output_files.cpp.

#include "platform/files.h"

#include "platform/display_path.h"
#include "platform/file_failures.h"
#include "platform/native_files.h"
#include "platform/windows_api.h"
#include "platform/windows_errors.h"
#include "platform/windows_names.h"
#include "platform/windows_relative_open.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <system_error>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

using namespace failure_text;

// ReadFile and WriteFile take a 32-bit count.
DWORD clamp_to_dword(std::size_t count)
{
    return static_cast<DWORD>(std::min<std::size_t>(count, std::numeric_limits<DWORD>::max()));
}

// Refuses what `handle`, just opened for `path`, holds unless it is a disk
// file: pipes and character devices (\\.\NUL, \\.\pipe\...) can block or
// never end, and folders are no files. In the literal form a file named
// "NUL" or "aux.txt" is that file, never the device. Closes the handle when
// it throws.
void refuse_all_but_files(HANDLE handle, const fs::path& path)
{
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        throw not_regular_file_error(path);
    }
    FILE_STANDARD_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        throw_windows_error(error, cannot_read, path);
    }
    if (info.Directory) {
        ::CloseHandle(handle);
        throw not_regular_file_error(path);
    }
}

}  // namespace

InputFile::InputFile(const fs::path& path) : path_(path)
{
    // Such a name, from a drive that stores it, would be read as another
    // file: a ':' opens a stream of a file named by its first part.
    if (has_character_windows_refuses(path.filename().native())) {
        throw windows_refused_input_error(path);
    }
    // Sharing everything, as POSIX does: another program may have the file
    // open, even for writing. FILE_FLAG_BACKUP_SEMANTICS lets a folder open,
    // so that it is refused below as what it is rather than "access denied".
    handle_ =
        ::CreateFileW(win32_path(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        throw_windows_error(::GetLastError(), cannot_open, path);
    }
    refuse_all_but_files(handle_, path);
    try {
        at_open_ = current_stamp();
    } catch (...) {
        ::CloseHandle(handle_);
        throw;
    }
}

InputFile::InputFile(const FolderHandle& folder, const fs::path& name, bool through_link)
    : path_(join_listed_name(folder.path(), name))
{
    if (has_character_windows_refuses(name.native())) {
        throw windows_refused_input_error(path_);
    }
    if (!folder.is_open()) {
        throw_windows_error(static_cast<DWORD>(folder.error().value()), cannot_open, path_);
    }
    // Relative to the folder that listed it, and, unless the listing showed
    // a link to read through, as the reparse point it may have become.
    DWORD error = ERROR_SUCCESS;
    handle_ = open_relative(
        folder.native(), name,
        {GENERIC_READ, share_all, open_existing_name,
         option_sequential | option_backup | (through_link ? 0 : option_reparse_point)},
        error);
    if (handle_ == INVALID_HANDLE_VALUE) {
        throw_windows_error(error, cannot_open, path_);
    }
    if (!through_link) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        ::GetFileInformationByHandleEx(handle_, FileAttributeTagInfo, &tag, sizeof tag);
        if (is_link(handle_)) {
            ::CloseHandle(handle_);
            throw_windows_error(link_refused, cannot_open, path_);
        }
        if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // Any other reparse point (a file kept in the cloud) is read as
            // the file it stands for: the same file opened anew, its reparse
            // point taken.
            const HANDLE file =
                ::ReOpenFile(handle_, GENERIC_READ, share_all,
                             FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS);
            error = ::GetLastError();
            ::CloseHandle(handle_);
            if (file == INVALID_HANDLE_VALUE) {
                throw_windows_error(error, cannot_open, path_);
            }
            handle_ = file;
        }
    }
    refuse_all_but_files(handle_, path_);
    try {
        at_open_ = current_stamp();
    } catch (...) {
        ::CloseHandle(handle_);
        throw;
    }
}

InputFile::~InputFile()
{
    ::CloseHandle(handle_);
}

std::size_t native::read_some(HANDLE handle, std::uint8_t* data, std::size_t size,
                              const fs::path& path)
{
    DWORD got = 0;
    if (!::ReadFile(handle, data, clamp_to_dword(size), &got, nullptr)) {
        throw_windows_error(::GetLastError(), cannot_read, path);
    }
    return got;
}

FileStamp InputFile::current_stamp() const
{
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle_, FileStandardInfo, &standard, sizeof standard) ||
        !::GetFileInformationByHandleEx(handle_, FileBasicInfo, &basic, sizeof basic)) {
        throw_windows_error(::GetLastError(), cannot_read, path_);
    }
    return {.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
            .links = standard.NumberOfLinks,
            .modified = {basic.LastWriteTime.QuadPart, 0},
            .changed = {basic.ChangeTime.QuadPart, 0}};
}

void native::throw_no_free_name(const fs::path& final_path)
{
    throw_windows_error(ERROR_FILE_EXISTS, cannot_create, final_path);
}

void native::close(HANDLE handle) noexcept
{
    ::CloseHandle(handle);
}

void native::rewind(HANDLE handle, const fs::path& path)
{
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
        throw_windows_error(::GetLastError(), cannot_read, path);
    }
}

void OutputFile::write_all(std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        if (!::WriteFile(handle_, bytes.data() + done, clamp_to_dword(bytes.size() - done), &put,
                         nullptr)) {
            throw_windows_error(::GetLastError(), cannot_write, final_path_);
        }
        done += put;
    }
}

void OutputFile::start_writeback() noexcept
{
    // Windows has no separate start; FlushFileBuffers does the whole.
}

bool is_out_of_space(const std::system_error& failure) noexcept
{
    const int error = failure.code().value();
    // The standard library's own failures name a full drive in its words.
    return (&failure.code().category() == &windows_category() &&
            (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)) ||
           failure.code() == std::errc::no_space_on_device;
}

}  // namespace quillfen::platform
