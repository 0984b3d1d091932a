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

void PublishedOutputs::folder_listed(const fs::path& folder)
{
    // The same folder may be reached under another spelling or through a
    // link above it, so folders are compared by identity, not by path. Only
    // once there is something to pass over: most runs never ask.
    listing_output_folder_ = !names_.empty() && platform::is_same_folder(folder, output_folder_);
}

bool PublishedOutputs::is_own_output(const fs::path& entry) const
{
    return listing_output_folder_ && names_.contains(entry.filename());
}

}  // namespace quillfen
