// Windows side of platform/files.h: the wide-character Win32 file functions,
// so every path reaches the file system as the UTF-16 it is.

#include "platform/files.h"

#include "platform/display_path.h"
#include "platform/file_failures.h"
#include "platform/native_files.h"
#include "platform/windows_api.h"
#include "platform/windows_names.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

using namespace failure_text;
// For a code the system has no text for.
constexpr std::string_view unknown_error_prefix = "system error ";

// Win32 error codes with the system's own text (FormatMessageW), in UTF-8 for
// the message boxes. The standard library's system_category would give the
// text in the ANSI code page, which is not UTF-8 and may lose characters.
class WindowsCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }

    std::string message(int code) const override
    {
        wchar_t* text = nullptr;
        // FORMAT_MESSAGE_IGNORE_INSERTS: some texts hold %1 placeholders that
        // there are no arguments for.
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring wide(text ? text : L"", length);
        ::LocalFree(text);
        // The texts end in a line break that has no place in a box.
        while (!wide.empty() &&
               (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
            wide.pop_back();
        }
        if (wide.empty()) {
            return std::string(unknown_error_prefix) + std::to_string(static_cast<DWORD>(code));
        }
        return utf8_from_wide(wide);
    }

    std::error_condition default_error_condition(int code) const noexcept override
    {
        // Lets callers compare with std::errc as they would a system_category code.
        return std::system_category().default_error_condition(code);
    }

private:
    static std::string utf8_from_wide(const std::wstring& wide)
    {
        const int wide_length = static_cast<int>(wide.size());
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0,
                                               nullptr, nullptr);
        std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, out.data(), size, nullptr,
                              nullptr);
        return out;
    }
};

const std::error_category& windows_category()
{
    static const WindowsCategory category;
    return category;
}

[[noreturn]] void throw_windows_error(DWORD error, std::string_view doing, const fs::path& path)
{
    throw std::system_error(static_cast<int>(error), windows_category(),
                            std::string(doing) + " " + display_path(path));
}

bool is_exists_error(DWORD error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// How Windows says no to a name (characters a FAT or exFAT drive or an SMB
// server refuses); a missing folder (ERROR_PATH_NOT_FOUND) or a locked one
// (ERROR_ACCESS_DENIED) has codes of its own.
bool is_refused_name_error(DWORD error)
{
    return error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME;
}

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
