#pragma once
// The walk of a folder tree: top-down and depth-first; in each folder first
// its entries that are not folders, in listing order, then each subfolder in
// listing order, walked the same way. A folder's listing is taken when the
// walk reaches it. Symbolic links to folders are neither handled nor entered.
// An entry that cannot be inspected (its folder may be listed but not
// entered) is still a subfolder when the listing says it is one.
//
// The walk goes by handle (platform/folder_listing.h): the root is opened
// once, each subfolder relative to the folder that listed it and never
// through a link, and each entry is handed on with the open folder that
// holds it, to be opened relative to it. A subfolder found to be a link, or
// anything else but a folder, when the walk comes to open it is not entered
// and counts as a folder that could not be read.
//
// Memory holds only the folders on the current path, each with the names of
// its pending subfolders, and the names in the listing of the folder being
// handled. Open handles are held only for the folders on the path that still
// have subfolders to open: one for a chain of single subfolders however deep.
// A folder that cannot be opened for want of handles counts as one that
// could not be read.

#include "platform/folder_listing.h"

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

// An entry that is not a folder, as the walk hands it on.
struct WalkedEntry {
    // Its folder, open while the entry is handled.
    const platform::FolderHandle& folder;
    std::filesystem::path name;
    // The folder's path joined with the name, to name it to the user.
    std::filesystem::path path;
    EntryKind kind;
    // Listed as a link to a file (or to nothing), to be read through it.
    bool through_link = false;
};

struct FolderVisitor {
    // Called for every entry that is not a folder.
    std::function<void(const WalkedEntry&)> entry;
    // Called for every folder that could not be opened or listed (or only in
    // part), and on Windows for every subfolder whose name Windows cannot
    // open.
    std::function<void(const std::filesystem::path&)> unreadable_folder;
    // Called for every folder just before its listing is taken.
    std::function<void(const platform::FolderHandle&)> listing_folder{};
    // Called for every folder once its listing is taken, before its entries.
    std::function<void(const platform::FolderHandle&)> folder_listed{};
};

void walk_folder_tree(const std::filesystem::path& root, const FolderVisitor& visitor);

}  // namespace quillfen
