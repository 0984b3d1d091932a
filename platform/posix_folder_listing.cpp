// POSIX side of platform/folder_listing.h: std::filesystem, which hands
// names to the system as the bytes they are.

#include "platform/folder_listing.h"

#include <system_error>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

ListedKind kind_of(const fs::directory_entry& entry)
{
    std::error_code error;
    const fs::file_status own = entry.symlink_status(error);
    if (error) {
        // A folder that may be listed but not entered lets none of its
        // entries be inspected; the type the listing gave, which the entry
        // keeps, still tells a subfolder (unreadable in its turn) from a file.
        // Anything else, or gone since it was listed, goes to the per-file
        // operation, which will say why when it tries to open it.
        std::error_code listed_error;
        if (entry.is_directory(listed_error) && !entry.is_symlink(listed_error)) {
            return ListedKind::folder;
        }
        return ListedKind::file;
    }
    if (fs::is_directory(own)) {
        return ListedKind::folder;
    }
    if (fs::is_symlink(own)) {
        const fs::file_status target = entry.status(error);
        if (error || !fs::exists(target) || fs::is_regular_file(target)) {
            // Dangling links and link loops go to the per-file operation,
            // which fails with the system's message.
            return ListedKind::file;
        }
        return fs::is_directory(target) ? ListedKind::link_to_folder : ListedKind::special;
    }
    return fs::is_regular_file(own) ? ListedKind::file : ListedKind::special;
}

}  // namespace

bool list_folder(const fs::path& folder, const std::function<void(const ListedEntry&)>& each)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    while (!error && it != end) {
        each({it->path().filename(), kind_of(*it)});
        it.increment(error);
    }
    return !error;
}

fs::path join_listed_name(const fs::path& folder, const fs::path& name)
{
    return folder / name;
}

bool is_same_folder(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error);
}

}  // namespace quillfen::platform
