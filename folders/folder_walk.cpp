#include "folders/folder_walk.h"

#include "platform/folder_listing.h"

#include <utility>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

// Names one after another in one string, so that a folder of 100,000 files
// costs its names and a few bytes each, not a path object with its own
// parsed components per entry.
class NameList {
public:
    void add(const fs::path& name)
    {
        names_ += name.native();
        ends_.push_back(names_.size());
    }
    std::size_t size() const { return ends_.size(); }
    fs::path operator[](std::size_t i) const
    {
        // Each end is also the next name's start: after "ab" and "cde" the ends are 2 and 5, so
        // name 1 is the 3 characters from 2. The index must be below size().
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return fs::path(names_.substr(begin, ends_[i] - begin));
    }

private:
    fs::path::string_type names_;
    std::vector<std::size_t> ends_;
};

struct Subfolders {
    NameList names;
    // Windows cannot open it as itself: it is reported, never entered.
    std::vector<bool> name_refused;
};

struct Listing {
    NameList entries;
    std::vector<EntryKind> kinds;
    std::vector<bool> through_link;
    Subfolders subfolders;
    bool complete = true;
};

Listing list_folder(const platform::FolderHandle& folder)
{
    Listing listing;
    listing.complete = folder.list([&](const platform::ListedEntry& entry) {
        switch (entry.kind) {
        case platform::ListedKind::folder:
            listing.subfolders.names.add(entry.name);
            listing.subfolders.name_refused.push_back(entry.name_refused);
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
        listing.entries.add(entry.name);
        listing.kinds.push_back(kind);
        listing.through_link.push_back(entry.through_link);
    });
    return listing;
}

struct PendingFolder {
    platform::FolderHandle folder;
    Subfolders subfolders;
    std::size_t next = 0;
};

}  // namespace

void walk_folder_tree(const fs::path& root, const FolderVisitor& visitor)
{
    std::vector<PendingFolder> path_to_here;
    const auto enter = [&](platform::FolderHandle folder) {
        if (!folder.is_open()) {
            if (visitor.unreadable_folder) {
                visitor.unreadable_folder(folder.path());
            }
            return;
        }
        if (visitor.listing_folder) {
            visitor.listing_folder(folder);
        }
        Listing listing = list_folder(folder);
        if (!listing.complete && visitor.unreadable_folder) {
            visitor.unreadable_folder(folder.path());
        }
        if (visitor.folder_listed) {
            visitor.folder_listed(folder);
        }
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            fs::path name = listing.entries[i];
            fs::path path = platform::join_listed_name(folder.path(), name);
            visitor.entry({folder, std::move(name), std::move(path), listing.kinds[i],
                           listing.through_link[i]});
        }
        if (listing.subfolders.names.size() != 0) {
            path_to_here.push_back({std::move(folder), std::move(listing.subfolders), 0});
        }
    };

    enter(platform::FolderHandle::open(root));
    while (!path_to_here.empty()) {
        PendingFolder& top = path_to_here.back();
        const std::size_t i = top.next++;
        const fs::path name = top.subfolders.names[i];
        const bool refused = top.subfolders.name_refused[i];
        platform::FolderHandle next;
        if (!refused) {
            next = top.folder.open_subfolder(name);
        } else if (visitor.unreadable_folder) {
            visitor.unreadable_folder(platform::join_listed_name(top.folder.path(), name));
        }
        // A folder whose last subfolder is opened is needed no more: a deep
        // chain holds one handle, not one per level.
        if (top.next == top.subfolders.names.size()) {
            path_to_here.pop_back();
        }
        if (!refused) {
            enter(std::move(next));
        }
    }
}

}  // namespace quillfen
