// Windows side of platform/files.h: the wide-character Win32 file functions,
// so every path reaches the file system as the UTF-16 it is.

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
#include <string>
#include <vector>
#include <limits>
#include <system_error>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

using namespace failure_text;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

bool native::create_exclusive(const FolderHandle& folder, const fs::path& temporary_name,
                              const fs::path& final_path, HANDLE& handle)
{
    // The literal form would create any of these, under a name that other
    // programs then cannot open, or cannot open as itself.
    if (windows_refuses_as_output(final_path.filename().native())) {
        throw windows_refused_output_error(final_path);
    }
    if (!folder.is_open()) {
        // A folder that is not there is, to a file to be made in it, a path
        // that is not there.
        const auto error = static_cast<DWORD>(folder.error().value());
        throw_windows_error(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error,
                            cannot_create, final_path);
    }
    // Created new in the open folder: fails if anything has the name, so the
    // file is ours alone. No security attributes: the file takes the
    // folder's inherited access rules, as any new file there does.
    DWORD error = ERROR_SUCCESS;
    handle = open_relative(
        folder.native(), temporary_name,
        {GENERIC_WRITE, 0, create_new_name, option_not_folder, FILE_ATTRIBUTE_NORMAL}, error);
    if (handle != INVALID_HANDLE_VALUE) {
        return true;
    }
    // The temporary's name holds the final name whole.
    if (is_refused_name_error(error)) {
        throw refused_name_error(final_path);
    }
    if (is_exists_error(error)) {
        return false;
    }
    throw_windows_error(error, cannot_create, final_path);
}

void native::throw_no_free_name(const fs::path& final_path)
{
    throw_windows_error(ERROR_FILE_EXISTS, cannot_create, final_path);
}

void native::close(HANDLE handle) noexcept
{
    ::CloseHandle(handle);
}

std::error_code native::remove(const FolderHandle& folder, const fs::path& name) noexcept
{
    // Opened as itself, relative to the folder, and deleted by its handle.
    DWORD error = ERROR_SUCCESS;
    const HANDLE handle = open_relative(
        folder.native(), name,
        {DELETE, share_all, open_existing_name, option_not_folder | option_reparse_point}, error);
    if (handle != INVALID_HANDLE_VALUE) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        const bool deleted = ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                                          sizeof disposition);
        error = deleted ? ERROR_SUCCESS : ::GetLastError();
        ::CloseHandle(handle);
    }
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return {};
    }
    return {static_cast<int>(error), windows_category()};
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

void OutputFile::make_durable()
{
    if (!::FlushFileBuffers(handle_)) {
        throw_windows_error(::GetLastError(), cannot_write, final_path_);
    }
    // Its number in the folder, to know it again by: the folder holds one
    // volume.
    const bool identified = file_number(handle_, temporary_number_);
    // Closed before the move, so that another program (a virus scanner) that
    // opens the finished file meanwhile is not refused.
    const BOOL closed = ::CloseHandle(handle_);
    open_ = false;
    if (!closed) {
        throw_windows_error(::GetLastError(), cannot_write, final_path_);
    }
    if (!identified) {
        throw_windows_error(ERROR_INVALID_HANDLE, cannot_write, final_path_);
    }
    durable_ = true;
}

void OutputFile::publish()
{
    if (!durable_) {
        make_durable();
    }
    // The temporary opened anew, as itself, relative to the output folder,
    // and proven to be the file written: a name in that folder, whatever its
    // path leads to by now.
    DWORD error = ERROR_SUCCESS;
    const HANDLE file = open_relative(folder_->native(), temporary_name_,
                                      {GENERIC_WRITE | DELETE, share_all, open_existing_name,
                                       option_not_folder | option_reparse_point},
                                      error);
    if (file == INVALID_HANDLE_VALUE) {
        throw_windows_error(error, cannot_create, final_path_);
    }
    std::uint64_t number = 0;
    if (!file_number(file, number) || number != temporary_number_) {
        ::CloseHandle(file);
        throw_windows_error(ERROR_FILE_NOT_FOUND, cannot_create, final_path_);
    }
    // Renamed by its handle to a name in the output folder's handle. Without
    // ReplaceIfExists the rename fails if anything has the final name, a
    // file differing only in case included: nothing is ever replaced.
    if (!rename_relative(file, folder_->native(), final_name_, error)) {
        ::CloseHandle(file);
        if (is_exists_error(error)) {
            throw OutputExists(display_path(final_path_));
        }
        if (is_refused_name_error(error)) {
            throw refused_name_error(final_path_);
        }
        throw_windows_error(error, cannot_create, final_path_);
    }
    published_ = true;
    // The new name on disk before the file counts as published, as
    // MOVEFILE_WRITE_THROUGH would have it: flushing the file commits the
    // file system's log, the rename in it. Best effort, as syncing the folder
    // is on POSIX: the content is already durable.
    ::FlushFileBuffers(file);
    ::CloseHandle(file);
}

void sync_folder(const fs::path& /*folder*/) noexcept
{
    // Nothing to do: publish() flushed each new name.
}

void sync_folder(const FolderHandle& /*folder*/) noexcept {}

bool is_out_of_space(const std::system_error& failure) noexcept
{
    const int error = failure.code().value();
    // The standard library's own failures name a full drive in its words.
    return (&failure.code().category() == &windows_category() &&
            (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)) ||
           failure.code() == std::errc::no_space_on_device;
}

bool something_exists_at(const fs::path& path)
{
    // GetFileAttributesW does not follow a symbolic link or junction, so one
    // that leads nowhere still counts as being there.
    if (::GetFileAttributesW(win32_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    const DWORD error = ::GetLastError();
    // Anything else (access denied, say) must not be taken for a free name.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return false;
    }
    throw_windows_error(error, cannot_inspect, path);
}

bool something_exists_in(const FolderHandle& folder, const fs::path& name)
{
    if (!folder.is_open()) {
        return false;
    }
    // Opened as itself, a link or junction included, for its attributes only,
    // which no other program's sharing can refuse.
    DWORD error = ERROR_SUCCESS;
    const HANDLE handle = open_relative(
        folder.native(), name,
        {FILE_READ_ATTRIBUTES, share_all, open_existing_name, option_backup | option_reparse_point},
        error);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return true;
    }
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return false;
    }
    if (error == ERROR_SHARING_VIOLATION) {
        return true;
    }
    throw_windows_error(error, cannot_inspect, join_listed_name(folder.path(), name));
}

}  // namespace quillfen::platform
