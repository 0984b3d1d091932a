#include "folders/folder_walk.h"

#include "platform/folder_listing.h"

#include <utility>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

struct Subfolder {
    fs::path name;
    // Windows cannot open it as itself: it is reported, never entered.
    bool name_refused;
};

struct Listing {
    std::vector<std::pair<fs::path, EntryKind>> entries;
    std::vector<Subfolder> subfolders;
    bool complete = true;
};

Listing list_folder(const fs::path& folder)
{
    Listing listing;
    listing.complete = platform::list_folder(folder, [&](const platform::ListedEntry& entry) {
        switch (entry.kind) {
        case platform::ListedKind::folder:
            listing.subfolders.push_back({entry.name, entry.name_refused});
            return;
        case platform::ListedKind::link_to_folder:
            return;
        case platform::ListedKind::file:
        case platform::ListedKind::special:
            break;
        }
        const EntryKind kind = entry.name_refused                         ? EntryKind::name_refused
                               : entry.kind == platform::ListedKind::file ? EntryKind::file
                                                                          : EntryKind::special;
        listing.entries.emplace_back(platform::join_listed_name(folder, entry.name), kind);
    });
    return listing;
}

struct PendingFolder {
    fs::path path;
    std::vector<Subfolder> subfolders;
    std::size_t next = 0;
};

}  // namespace

void walk_folder_tree(const fs::path& root, const FolderVisitor& visitor)
{
    std::vector<PendingFolder> path_to_here;
    const auto enter = [&](fs::path folder) {
        Listing listing = list_folder(folder);
        if (!listing.complete && visitor.unreadable_folder) {
            visitor.unreadable_folder(folder);
        }
        if (visitor.folder_listed) {
            visitor.folder_listed(folder);
        }
        for (const auto& [entry, kind] : listing.entries) {
            visitor.entry(entry, kind);
        }
        if (visitor.entries_done) {
            visitor.entries_done(folder);
        }
        path_to_here.push_back({std::move(folder), std::move(listing.subfolders), 0});
    };

    enter(root);
    while (!path_to_here.empty()) {
        PendingFolder& top = path_to_here.back();
        if (top.next == top.subfolders.size()) {
            path_to_here.pop_back();
            continue;
        }
        const Subfolder& subfolder = top.subfolders[top.next++];
        fs::path next = platform::join_listed_name(top.path, subfolder.name);
        if (subfolder.name_refused) {
            if (visitor.unreadable_folder) {
                visitor.unreadable_folder(next);
            }
            continue;
        }
        enter(std::move(next));
    }
}

}  // namespace quillfen
