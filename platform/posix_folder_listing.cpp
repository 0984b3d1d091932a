// POSIX side of platform/folder_listing.h: descriptors opened with
// O_DIRECTORY, subfolders relative to their parent with O_NOFOLLOW, and
// listings read with fdopendir, which hands names over as the bytes they are.

#include "platform/folder_listing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int retry_openat(int folder, const char* name, int flags)
{
    int fd;
    do {
        fd = ::openat(folder, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ListedKind kind_of_link_target(int folder, const char* name)
{
    struct stat target {};
    if (::fstatat(folder, name, &target, 0) != 0 || S_ISREG(target.st_mode)) {
        // Dangling links and link loops go to the per-file operation, which
        // fails with the system's message.
        return ListedKind::file;
    }
    return S_ISDIR(target.st_mode) ? ListedKind::link_to_folder : ListedKind::special;
}

// What the entry is, from the listing's own type where it gives one.
ListedEntry entry_of(int folder, const dirent& found)
{
    ListedEntry entry{fs::path(found.d_name), ListedKind::file};
    unsigned char type = found.d_type;
    if (type == DT_UNKNOWN) {
        struct stat own {};
        if (::fstatat(folder, found.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
            // A folder that may be listed but not entered lets none of its
            // entries be inspected: what cannot be told goes to the per-file
            // operation, which will say why when it tries to open it.
            return entry;
        }
        type = S_ISREG(own.st_mode)   ? DT_REG
               : S_ISDIR(own.st_mode) ? DT_DIR
               : S_ISLNK(own.st_mode) ? DT_LNK
                                      : DT_FIFO;
    }
    switch (type) {
    case DT_REG:
        break;
    case DT_DIR:
        entry.kind = ListedKind::folder;
        break;
    case DT_LNK:
        entry.kind = kind_of_link_target(folder, found.d_name);
        entry.through_link = entry.kind == ListedKind::file;
        break;
    default:
        entry.kind = ListedKind::special;
        break;
    }
    return entry;
}

}  // namespace

FolderHandle FolderHandle::open(const fs::path& path)
{
    FolderHandle folder;
    folder.path_ = path;
    const char* const name = path.empty() ? "." : path.c_str();
    int handle = retry_openat(AT_FDCWD, name, folder_flags);
    if (handle < 0 && errno == EACCES) {
        // A folder one may write into and pass through but not list (a drop
        // folder, mode 0733): names are still created and renamed relative
        // to it; only its sync is lost, which is best effort anyway.
        handle = retry_openat(AT_FDCWD, name, folder_flags | O_PATH);
    }
    folder.adopt(handle);
    return folder;
}

FolderHandle FolderHandle::open_subfolder(const fs::path& name) const
{
    FolderHandle folder;
    folder.path_ = join_listed_name(path_, name);
    // O_NOFOLLOW: a link swapped in since the listing fails with ELOOP
    // instead of leading out of the tree.
    folder.adopt(retry_openat(handle_, name.c_str(), folder_flags | O_NOFOLLOW));
    return folder;
}

void FolderHandle::adopt(int handle)
{
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0) {
        error_ = {errno, std::generic_category()};
        if (handle >= 0) {
            ::close(handle);
        }
        return;
    }
    handle_ = handle;
    open_ = true;
    volume_ = info.st_dev;
    id_[0] = info.st_ino;
}

void FolderHandle::close() noexcept
{
    if (open_) {
        ::close(handle_);
        open_ = false;
    }
}

bool FolderHandle::list(const std::function<void(const ListedEntry&)>& each) const
{
    if (!open_) {
        return false;
    }
    // The listing reads through a descriptor of its own, which closedir
    // closes; this one stays open for the names to be opened relative to it.
    const int listing = ::fcntl(handle_, F_DUPFD_CLOEXEC, 0);
    if (listing < 0) {
        return false;
    }
    DIR* const dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return false;
    }
    ::rewinddir(dir);
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* const found = ::readdir(dir);
        if (found == nullptr) {
            complete = errno == 0;
            break;
        }
        const std::string_view name = found->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        each(entry_of(handle_, *found));
    }
    ::closedir(dir);
    return complete;
}

fs::path join_listed_name(const fs::path& folder, const fs::path& name)
{
    return folder / name;
}

}  // namespace quillfen::platform
