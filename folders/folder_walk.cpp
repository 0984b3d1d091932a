#include "folders/folder_walk.h"

#include <system_error>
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
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return fs::path(names_.substr(begin, ends_[i] - begin));
    }

private:
    fs::path::string_type names_;
    std::vector<std::size_t> ends_;
};

struct Listing {
    NameList entries;
    std::vector<EntryKind> kinds;
    NameList subfolders;
    bool complete = true;
};

// What a listed entry is to the walk: handed over as a file or a special
// file, entered as a subfolder, or skipped.
enum class EntryClass { entry_file, entry_special, subfolder, skipped };

EntryClass classify_entry(const fs::directory_entry& entry)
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
            return EntryClass::subfolder;
        }
        return EntryClass::entry_file;
    }
    if (fs::is_directory(own)) {
        return EntryClass::subfolder;
    }
    if (fs::is_symlink(own)) {
        const fs::file_status target = entry.status(error);
        if (error || !fs::exists(target) || fs::is_regular_file(target)) {
            // Dangling links and link loops go to the per-file operation,
            // which fails with the system's message.
            return EntryClass::entry_file;
        }
        return fs::is_directory(target) ? EntryClass::skipped : EntryClass::entry_special;
    }
    return fs::is_regular_file(own) ? EntryClass::entry_file : EntryClass::entry_special;
}

Listing list_folder(const fs::path& folder)
{
    Listing listing;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    while (!error && it != end) {
        switch (classify_entry(*it)) {
        case EntryClass::entry_file:
            listing.entries.add(it->path().filename());
            listing.kinds.push_back(EntryKind::file);
            break;
        case EntryClass::entry_special:
            listing.entries.add(it->path().filename());
            listing.kinds.push_back(EntryKind::special);
            break;
        case EntryClass::subfolder:
            listing.subfolders.add(it->path().filename());
            break;
        case EntryClass::skipped:
            break;
        }
        it.increment(error);
    }
    listing.complete = !error;
    return listing;
}

struct PendingFolder {
    fs::path path;
    NameList subfolders;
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
        if (!listing.complete && visitor.unreadable_folder) {
            visitor.unreadable_folder(folder);
        }
        if (visitor.folder_listed) {
            visitor.folder_listed(folder);
        }
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            visitor.entry(folder / listing.entries[i], listing.kinds[i]);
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
        fs::path next = top.path / top.subfolders[top.next++];
        enter(std::move(next));
    }
}

}  // namespace quillfen
