#pragma once
// Folders by handle: the folder a user chose, opened once; each subfolder
// opened relative to the folder that listed it, never through a link; the
// listing taken from the open folder, in the order the file system gives,
// with what each entry is. Once opened, a folder is the same folder however
// its path is renamed or replaced meanwhile, and names are opened relative to
// it (files.h), so a link swapped in for a listed folder or file cannot lead
// a walk, a read or a write out of the folders that were chosen.
//
// POSIX opens with openat(O_DIRECTORY | O_NOFOLLOW) and lists with
// fdopendir. Windows opens with FILE_FLAG_OPEN_REPARSE_POINT, relative to the
// parent through NtCreateFile, and lists the open handle
// (GetFileInformationByHandleEx), each name as the folder holds it.

#include "platform/native_handle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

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
    // A file listed as a symbolic link (to a file, or to nothing): it is
    // read through its link. Any other entry is opened refusing links, so
    // that one swapped in after the listing is not followed.
    bool through_link = false;
};

class FolderHandle {
public:
    // The folder at `path`, as chosen: the path is resolved now, links in it
    // included, and never again. On failure the handle is not open and
    // error() says why.
    static FolderHandle open(const std::filesystem::path& path);

    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // The subfolder `name` of this folder, opened relative to it. A link (or
    // on Windows a link or junction) under that name is not followed: the
    // result is then not open, with error() ELOOP (ERROR_CANT_ACCESS_FILE).
    FolderHandle open_subfolder(const std::filesystem::path& name) const;

    bool is_open() const noexcept { return open_; }
    std::error_code error() const noexcept { return error_; }
    // The path it was opened under, for the boxes and for joining names to:
    // what the user would recognise, not where the folder is now.
    const std::filesystem::path& path() const noexcept { return path_; }
    NativeHandle native() const noexcept { return handle_; }

    // Calls `each` for every entry but "." and "..", in listing order. False
    // when the folder could not be listed, or only in part.
    bool list(const std::function<void(const ListedEntry&)>& each) const;

    // True when both are open and are one folder.
    bool is_same_folder_as(const FolderHandle& other) const noexcept;

private:
    // Takes the handle just opened (invalid on failure, the error in errno
    // or GetLastError()) and reads the folder's identity.
    void adopt(NativeHandle handle);
    void close() noexcept;

    std::filesystem::path path_;
    NativeHandle handle_{};
    bool open_ = false;
    std::error_code error_;
    // The folder's identity: device and inode, or volume serial and file id.
    std::uint64_t volume_ = 0;
    std::uint64_t id_[2] = {};
};

// The path of a listed entry: its folder's path with the name put after it
// as the one component it is (on Windows never read as a drive, as "z:x"
// would be by std::filesystem, nor as a path).
std::filesystem::path join_listed_name(const std::filesystem::path& folder,
                                       const std::filesystem::path& name);

}  // namespace quillfen::platform
