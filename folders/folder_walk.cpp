/*
 * Walks a folder tree with an explicit stack in place of recursion, so depth costs heap memory and
 * not call stack. Entering a folder takes its whole listing, reports its entries to the visitor
 * and then pushes its subfolder names for later. The loop works on the top of the stack: it enters
 * the next pending subfolder, or pops the folder once none is left, which gives the depth-first
 * order.
 */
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
    Subfolders subfolders;
    bool complete = true;
};

Listing list_folder(const fs::path& folder)
{
    Listing listing;
    listing.complete = platform::list_folder(folder, [&](const platform::ListedEntry& entry) {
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
        // A refused name outweighs the kind, so a FIFO with such a name is passed on as
        // name_refused, not special.
        const EntryKind kind = entry.name_refused                         ? EntryKind::name_refused
                               : entry.kind == platform::ListedKind::file ? EntryKind::file
                                                                          : EntryKind::special;
        listing.entries.add(entry.name);
        listing.kinds.push_back(kind);
    });
    return listing;
}

struct PendingFolder {
    fs::path path;
    Subfolders subfolders;
    std::size_t next = 0;
};

}  // namespace

void walk_folder_tree(const fs::path& root, const FolderVisitor& visitor)
{
    std::vector<PendingFolder> path_to_here;
    const auto enter = [&](fs::path folder) {
        if (visitor.listing_folder) {
            visitor.listing_folder(folder);
        }
        Listing listing = list_folder(folder);
        // A partial listing is reported, and the entries it did give are still handled below.
        if (!listing.complete && visitor.unreadable_folder) {
            visitor.unreadable_folder(folder);
        }
        if (visitor.folder_listed) {
            visitor.folder_listed(folder);
        }
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            visitor.entry(platform::join_listed_name(folder, listing.entries[i]), listing.kinds[i]);
        }
        // The entry names are freed on return; only the subfolders stay while the tree below is
        // walked.
        path_to_here.push_back({std::move(folder), std::move(listing.subfolders), 0});
    };

    enter(root);
    while (!path_to_here.empty()) {
        PendingFolder& top = path_to_here.back();
        if (top.next == top.subfolders.names.size()) {
            path_to_here.pop_back();
            continue;
        }
        // Advanced before entering: enter() pushes onto the vector, which may reallocate and leave
        // top dangling, so top must not be used after that call.
        const std::size_t i = top.next++;
        fs::path next = platform::join_listed_name(top.path, top.subfolders.names[i]);
        if (top.subfolders.name_refused[i]) {
            if (visitor.unreadable_folder) {
                visitor.unreadable_folder(next);
            }
            continue;
        }
        enter(std::move(next));
    }
}

}  // namespace quillfen
