#pragma once
// The walk of a folder tree: top-down and depth-first; in each folder first
// its entries that are not folders, in listing order, then each subfolder in
// listing order, walked the same way. A folder's listing is taken when the
// walk reaches it. Symbolic links to folders are neither handled nor entered.
// An entry that cannot be inspected (its folder may be listed but not
// entered) is still a subfolder when the listing says it is one.
//
// Memory holds only the folders on the current path, each with the names of
// its pending subfolders, and the names in the listing of the folder being
// handled.

#include <filesystem>
#include <functional>

namespace quillfen {

enum class EntryKind {
    file,     // a regular file, a link to one, or a link that leads nowhere
    special,  // a FIFO, socket or device: never opened
    // Windows only: a name Windows cannot open as itself (a ':' or a '\' in
    // it, as a Linux driver or Wine lists it). Never opened, as its path
    // would lead to another file; a subfolder so named counts as unreadable.
    name_refused,
};

struct FolderVisitor {
    // Called for every entry that is not a folder, with its full path.
    std::function<void(const std::filesystem::path&, EntryKind)> entry;
    // Called for every folder that could not be listed (or only in part),
    // and on Windows for every subfolder whose name Windows cannot open.
    std::function<void(const std::filesystem::path&)> unreadable_folder;
    // Called for every folder just before its listing is taken.
    std::function<void(const std::filesystem::path&)> listing_folder{};
    // Called for every folder once its listing is taken, before its entries.
    std::function<void(const std::filesystem::path&)> folder_listed{};
};

void walk_folder_tree(const std::filesystem::path& root, const FolderVisitor& visitor);

}  // namespace quillfen
