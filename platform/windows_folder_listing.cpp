// Windows side of platform/folder_listing.h: FindFirstFileExW on the literal
// form of the folder's path, so that the folder listed is the one named, and
// each name comes back as the folder holds it.

#include "platform/folder_listing.h"

#include "platform/files.h"
#include "platform/windows_api.h"
#include "platform/windows_names.h"

#include <memory>
#include <string>
#include <type_traits>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

struct SearchCloser {
    void operator()(HANDLE search) const noexcept { ::FindClose(search); }
};
using Search = std::unique_ptr<std::remove_pointer_t<HANDLE>, SearchCloser>;

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

bool is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

ListedKind kind_of(const WIN32_FIND_DATAW& found)
{
    // Symbolic links and junctions, to folders, are not followed. Other
    // reparse points (files kept in the cloud, deduplicated files) are
    // ordinary files and folders to whoever opens them.
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                      (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                       found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return link ? ListedKind::link_to_folder : ListedKind::folder;
    }
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return ListedKind::special;
    }
    return ListedKind::file;
}

// The file's identity: its volume and its number on it.
bool identify(const fs::path& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access asked for, only the file's attributes: a folder opens so
    // (FILE_FLAG_BACKUP_SEMANTICS) whatever its access rules say of reading.
    const Handle handle(::CreateFileW(win32_path(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle.get() != INVALID_HANDLE_VALUE &&
           ::GetFileInformationByHandle(handle.get(), &info) != 0;
}

}  // namespace

bool list_folder(const fs::path& folder, const std::function<void(const ListedEntry&)>& each)
{
    std::wstring pattern = win32_path(folder);
    if (!is_separator(pattern.back())) {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const Search search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH));
    if (search.get() == INVALID_HANDLE_VALUE) {
        // Only a drive's root has no "." entry: empty, it matches nothing.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        each({fs::path(name), kind_of(found), has_character_windows_refuses(name)});
    } while (::FindNextFileW(search.get(), &found));
    return ::GetLastError() == ERROR_NO_MORE_FILES;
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

bool is_same_folder(const fs::path& a, const fs::path& b)
{
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return identify(a, first) && identify(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace quillfen::platform
