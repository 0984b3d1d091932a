#include "folders/published_outputs.h"

#include "platform/folder_listing.h"

#include <utility>

namespace quillfen {

namespace fs = std::filesystem;

PublishedOutputs::PublishedOutputs(fs::path output_folder)
    : output_folder_(std::move(output_folder))
{
}

void PublishedOutputs::add(const fs::path& name)
{
    names_.insert(name);
}

bool PublishedOutputs::is_output_folder(const fs::path& folder) const
{
    // The same folder may be reached under another spelling or through a
    // link above it, so folders are compared by identity, not by path.
    return platform::is_same_folder(folder, output_folder_);
}

void PublishedOutputs::folder_listed(const fs::path& folder)
{
    // Only once there is something to pass over: most runs never ask.
    listing_output_folder_ = !names_.empty() && is_output_folder(folder);
}

bool PublishedOutputs::is_own_output(const fs::path& entry) const
{
    return listing_output_folder_ && names_.contains(entry.filename());
}

}  // namespace quillfen
