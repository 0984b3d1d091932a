// Windows side of platform/files.h: the wide-character Win32 file functions,
// so every path reaches the file system as the UTF-16 it is.

#include "platform/files.h"

#include "platform/display_path.h"
#include "platform/file_failures.h"
#include "platform/native_files.h"
#include "platform/windows_api.h"
#include "platform/windows_errors.h"
#include "platform/windows_names.h"

#include <algorithm>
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
    handle_ = ::CreateFileW(win32_path(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        throw_windows_error(::GetLastError(), cannot_open, path);
    }
    // Pipes and character devices (\\.\NUL, \\.\pipe\...) can block or
    // never end: only disk files are read. In the literal form a file named
    // "NUL" or "aux.txt" is that file, never the device.
    if (::GetFileType(handle_) != FILE_TYPE_DISK) {
        ::CloseHandle(handle_);
        throw not_regular_file_error(path);
    }
    FILE_STANDARD_INFO info{};
    if (!::GetFileInformationByHandleEx(handle_, FileStandardInfo, &info, sizeof info)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle_);
        throw_windows_error(error, cannot_read, path);
    }
    if (info.Directory) {
        ::CloseHandle(handle_);
        throw not_regular_file_error(path);
    }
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

bool native::create_exclusive(const fs::path& temporary, const fs::path& final_path, HANDLE& handle)
{
    // The literal form would create any of these, under a name that other
    // programs then cannot open, or cannot open as itself.
    if (windows_refuses_as_output(final_path.filename().native())) {
        throw windows_refused_output_error(final_path);
    }
    // CREATE_NEW fails if anything has the name: the file is ours alone.
    // No security attributes: the file takes the folder's inherited access
    // rules, as any new file there does.
    handle = ::CreateFileW(win32_path(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        return true;
    }
    const DWORD error = ::GetLastError();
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

std::error_code native::remove(const fs::path& path) noexcept
{
    if (::DeleteFileW(win32_path(path).c_str())) {
        return {};
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return {};
    }
    return {static_cast<int>(error), windows_category()};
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
    const BOOL closed = ::CloseHandle(handle_);
    open_ = false;
    if (!closed) {
        throw_windows_error(::GetLastError(), cannot_write, final_path_);
    }
    durable_ = true;
}

void OutputFile::publish()
{
    if (!durable_) {
        make_durable();
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails if anything has the
    // final name, a file differing only in case included: nothing is ever
    // replaced. MOVEFILE_WRITE_THROUGH returns only once the new name is on
    // disk, as syncing the folder does on POSIX.
    if (!::MoveFileExW(win32_path(temporary_path_).c_str(), win32_path(final_path_).c_str(),
                       MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        if (is_exists_error(error)) {
            throw OutputExists(display_path(final_path_));
        }
        if (is_refused_name_error(error)) {
            throw refused_name_error(final_path_);
        }
        throw_windows_error(error, cannot_create, final_path_);
    }
    published_ = true;
}

void sync_folder(const fs::path& /*folder*/) noexcept
{
    // Nothing to do: MOVEFILE_WRITE_THROUGH made each new name durable.
}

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

}  // namespace quillfen::platform
