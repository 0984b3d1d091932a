#include "folders/published_outputs.h"

namespace quillfen {

namespace fs = std::filesystem;

void PublishedOutputs::set_output_folder(const platform::FolderHandle& output_folder)
{
    output_folder_ = &output_folder;
}

void PublishedOutputs::add(const fs::path& name)
{
    names_.insert(name);
}

bool PublishedOutputs::is_output_folder(const platform::FolderHandle& folder) const
{
    // The same folder may be reached under another spelling or through a
    // link above it, so folders are compared by identity, not by path.
    return output_folder_ != nullptr && folder.is_same_folder_as(*output_folder_);
}

void PublishedOutputs::folder_listed(const platform::FolderHandle& folder)
{
    // Only once there is something to pass over: most runs never ask.
    listing_output_folder_ = !names_.empty() && is_output_folder(folder);
}

bool PublishedOutputs::is_own_output(const fs::path& name) const
{
    return listing_output_folder_ && names_.contains(name);
}

}  // namespace quillfen
