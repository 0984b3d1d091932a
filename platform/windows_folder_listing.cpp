// Windows side of platform/folder_listing.h: the chosen folder opened by its
// literal path (files.h: win32_path), each subfolder relative to its parent
// with NtCreateFile (windows_relative_open.h) as the reparse point it may be,
// and listings read from the open handle, each name as the folder holds it.

#include "platform/folder_listing.h"

#include "platform/files.h"
#include "platform/windows_api.h"
#include "platform/windows_names.h"
#include "platform/windows_relative_open.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

// Listing, passing through and reading attributes: what a walk needs of a
// folder. Names are opened relative to it whatever access it was opened with.
constexpr ACCESS_MASK folder_access = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

bool is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

ListedKind kind_of(DWORD attributes, DWORD reparse_tag)
{
    // Symbolic links and junctions, to folders, are not followed. Other
    // reparse points (files kept in the cloud, deduplicated files) are
    // ordinary files and folders to whoever opens them.
    const bool link =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return link ? ListedKind::link_to_folder : ListedKind::folder;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return ListedKind::special;
    }
    return ListedKind::file;
}

}  // namespace

FolderHandle FolderHandle::open(const fs::path& path)
{
    FolderHandle folder;
    folder.path_ = path;
    // The chosen folder's own path may pass through links: it is the user's
    // choice, resolved now, once. FILE_FLAG_BACKUP_SEMANTICS opens a folder.
    const std::wstring literal = win32_path(path.empty() ? fs::path(L".") : path);
    HANDLE handle = ::CreateFileW(literal.c_str(), folder_access, share_all, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        // A folder one may add files to but not list (a drop folder): a
        // handle that asks for no access still roots the names created,
        // moved and removed in it.
        handle = ::CreateFileW(literal.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    folder.adopt(handle);
    return folder;
}

FolderHandle FolderHandle::open_subfolder(const fs::path& name) const
{
    FolderHandle folder;
    folder.path_ = join_listed_name(path_, name);
    DWORD error = ERROR_SUCCESS;
    HANDLE handle = open_relative(handle_, name,
                                  {folder_access, share_all, open_existing_name,
                                   option_folder | option_backup | option_reparse_point},
                                  error);
    // A link or junction swapped in since the listing is opened as itself
    // and refused: never entered.
    if (handle != INVALID_HANDLE_VALUE && is_link(handle)) {
        ::CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        error = link_refused;
    }
    ::SetLastError(error);
    folder.adopt(handle);
    return folder;
}

void FolderHandle::adopt(HANDLE handle)
{
    std::uint64_t number = 0;
    if (handle == INVALID_HANDLE_VALUE || !file_number(handle, number)) {
        error_ = {static_cast<int>(::GetLastError()), std::system_category()};
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
        return;
    }
    handle_ = handle;
    open_ = true;
    // The volume, where it can be told (Wine cannot, below a folder renamed
    // since its parent was opened): folders on two volumes may share a number.
    BY_HANDLE_FILE_INFORMATION info{};
    volume_ = ::GetFileInformationByHandle(handle, &info) ? info.dwVolumeSerialNumber : 0;
    id_[0] = number;
}

void FolderHandle::close() noexcept
{
    if (open_) {
        ::CloseHandle(handle_);
        open_ = false;
    }
}

bool FolderHandle::list(const std::function<void(const ListedEntry&)>& each) const
{
    if (!open_) {
        return false;
    }
    // Read from the open handle, from its first entry: the folder listed is
    // the one opened, wherever its path leads by now.
    std::vector<std::byte> buffer(64 * 1024);
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(handle_, kind, buffer.data(),
                                            static_cast<DWORD>(buffer.size()))) {
            return ::GetLastError() == ERROR_NO_MORE_FILES;
        }
        kind = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const std::wstring_view name(found->FileName, found->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                // For a reparse point, EaSize holds its tag.
                const ListedKind listed = kind_of(found->FileAttributes, found->EaSize);
                const bool link = (found->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                                  found->EaSize == IO_REPARSE_TAG_SYMLINK;
                each({fs::path(name), listed, has_character_windows_refuses(name),
                      listed == ListedKind::file && link});
            }
            if (found->NextEntryOffset == 0) {
                break;
            }
            at += found->NextEntryOffset;
        }
    }
}

fs::path join_listed_name(const fs::path& folder, const fs::path& name)
{
    // By hand: std::filesystem would take a name such as "z:x.txt" for a
    // path on drive Z: and drop the folder.
    std::wstring joined = folder.native();
    if (!joined.empty() && !is_separator(joined.back())) {
        joined += L'\\';
    }
    joined += name.native();
    return fs::path(std::move(joined));
}

}  // namespace quillfen::platform
