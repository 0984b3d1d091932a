#pragma once
// Listing one folder, in the order the file system gives, with what each
// entry is; joining a listed name to its folder; telling whether two paths
// are one folder. POSIX goes through std::filesystem. Windows lists with
// FindFirstFileExW on the literal form of the path (files.h: win32_path),
// because the standard library there hands paths to Win32 as they are
// written, and Win32 would list "in" for "in." and "sub" for "sub ".

#include <filesystem>
#include <functional>

namespace quillfen::platform {

enum class ListedKind {
    file,            // a regular file, a link to one, or a link that leads nowhere
    special,         // a FIFO, socket or device: never opened
    folder,          // entered by the walk
    link_to_folder,  // neither handled nor entered
};

struct ListedEntry {
    std::filesystem::path name;
    ListedKind kind;
    // Windows only: the name holds a character that Windows cannot open as
    // itself (windows_names.h), as Wine or a Linux driver may list it. Its
    // path could only lead to another file, or to none.
    bool name_refused = false;
};

// Calls `each` for every entry of `folder` but "." and "..", in listing
// order. False when the folder could not be listed, or only in part.
bool list_folder(const std::filesystem::path& folder,
                 const std::function<void(const ListedEntry&)>& each);

// The path of a listed entry: its folder's path with the name put after it
// as the one component it is (on Windows never read as a drive, as "z:x"
// would be by std::filesystem, nor as a path).
std::filesystem::path join_listed_name(const std::filesystem::path& folder,
                                       const std::filesystem::path& name);

// True when both paths lead to the same folder, however each is spelled;
// false when either cannot be reached.
bool is_same_folder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quillfen::platform
