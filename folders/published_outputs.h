#pragma once
// What one run has published into its output folder that the run itself
// would select, so that a walk reaching that folder (it may lie inside the
// input tree) passes over the run's own outputs instead of taking them up as
// sources: decrypting "x.enc.enc" publishes "x.enc".
//
// Outputs are known by name within the output folder, never by the file's
// own identity: file systems reached through FUSE, FAT among them, may give
// a file a new number when it is renamed to its final name. Whatever stood
// in the output folder before the run is not among them.

#include "platform/folder_listing.h"

#include <filesystem>
#include <set>

namespace quillfen {

class PublishedOutputs {
public:
    // The output folder as the run opened it, to be compared by identity
    // with the folders the walk opens; it must outlive this object.
    void set_output_folder(const platform::FolderHandle& output_folder);

    void add(const std::filesystem::path& name);

    // True when `folder` is the output folder.
    bool is_output_folder(const platform::FolderHandle& folder) const;

    // Told of each folder when the walk has listed it, before its entries.
    void folder_listed(const platform::FolderHandle& folder);

    // True when the entry of this name, in the folder listed last, is one of
    // the outputs.
    bool is_own_output(const std::filesystem::path& name) const;

private:
    const platform::FolderHandle* output_folder_ = nullptr;
    std::set<std::filesystem::path> names_;
    bool listing_output_folder_ = false;
};

}  // namespace quillfen
