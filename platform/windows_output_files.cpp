// Windows side of platform/files.h for outputs: temporaries created in the
// output folder's handle, known again by their file number, moved to their
// final names relative to the same handle without replacing anything, and
// removed by handle; and the look-up of a name in an open folder.

#include "platform/files.h"

#include "platform/display_path.h"
#include "platform/file_failures.h"
#include "platform/native_files.h"
#include "platform/windows_api.h"
#include "platform/windows_errors.h"
#include "platform/windows_names.h"
#include "platform/windows_relative_open.h"

#include <cstdint>
#include <system_error>

namespace quillfen::platform {

namespace fs = std::filesystem;

using namespace failure_text;

namespace {

// NTFS, FAT32 and exFAT alike: for a drive that does not say.
constexpr DWORD usual_name_limit = 255;

// Refuses `name`, the final name for `path` in `folder`, when it is longer
// than the folder's drive takes, in UTF-16 units. Windows itself would say
// the name's syntax is wrong, and Wine that the file was not found; nor does
// the temporary, cut to fit, meet the limit before the work is done.
void refuse_too_long(const FolderHandle& folder, const fs::path& name, const fs::path& path)
{
    DWORD longest = 0;
    // Wine finds a volume through the path the folder was opened under, and
    // fails once it is renamed: then the usual limit holds.
    if (!folder.is_open() ||
        !::GetVolumeInformationByHandleW(folder.native(), nullptr, 0, nullptr, &longest, nullptr,
                                         nullptr, 0) ||
        longest == 0) {
        longest = usual_name_limit;
    }
    if (name.native().size() > longest) {
        throw windows_too_long_error(path);
    }
}

}  // namespace

bool native::create_exclusive(const FolderHandle& folder, const fs::path& temporary_name,
                              const fs::path& final_path, HANDLE& handle)
{
    // The literal form would create any of these, under a name that other
    // programs then cannot open, or cannot open as itself.
    if (windows_refuses_as_output(final_path.filename().native())) {
        throw windows_refused_output_error(final_path);
    }
    refuse_too_long(folder, final_path.filename(), final_path);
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
    // Asked of a name to be created: one too long for the drive is refused
    // as that, not looked up.
    refuse_too_long(folder, name, join_listed_name(folder.path(), name));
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
