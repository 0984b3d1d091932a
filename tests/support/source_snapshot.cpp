/*
 * Walks a folder tree into one map from relative path to a describing string, so two snapshots are
 * equal when their paths and strings match. The recursion carries the relative path down beside
 * the real one.
 */
#include "support/source_snapshot.h"

#include "support/temp_folder.h"

namespace quillfen::testing {

namespace fs = std::filesystem;

namespace {

// recursive_directory_iterator inspects link targets to decide whether to
// descend, and throws on a link loop; this looks only at the links themselves.
void record_folder(const fs::path& folder, const fs::path& relative_folder,
                   std::map<fs::path, std::string>& entries)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path relative = relative_folder / entry.path().filename();
        const fs::file_status own = entry.symlink_status();
        // Tested first, on a status that does not follow links, so a link to a folder never
        // reaches the recursion.
        if (fs::is_symlink(own)) {
            entries[relative] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(own)) {
            entries[relative] = read_bytes(entry.path());
        } else if (fs::is_directory(own)) {
            // The folder's own entry makes even an empty one count.
            entries[relative] = "folder";
            record_folder(entry.path(), relative, entries);
        } else {
            entries[relative] = "special file";
        }
    }
}

}  // namespace

SourceSnapshot::SourceSnapshot(const fs::path& folder)
{
    record_folder(folder, {}, entries_);
}

void PrintTo(const SourceSnapshot& snapshot, std::ostream* out)
{
    *out << snapshot.entries_.size() << " entries:";
    for (const auto& [path, content] : snapshot.entries_) {
        *out << "\n  " << path << " (" << content.size() << " bytes)";
    }
}

}  // namespace quillfen::testing
