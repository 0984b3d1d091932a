#include "folders/run_report.h"

#include "platform/display_path.h"

namespace quillfen {
namespace {

// The closing box names at most this many unreadable folders.
constexpr std::size_t unreadable_folders_named = 5;

}  // namespace

void RunCounts::add_unreadable_folder(const std::filesystem::path& folder)
{
    ++unreadable_folders;
    if (first_unreadable_folders.size() < unreadable_folders_named) {
        first_unreadable_folders.push_back(folder);
    }
}

std::string problems_text(std::string_view headline, std::string_view written_label,
                          const RunCounts& counts)
{
    std::string text(headline);
    text += '\n';
    text += std::string(written_label) + ": " + std::to_string(counts.written) + " of " +
            std::to_string(counts.selected);
    const auto line_if_any = [&](std::string_view label, std::size_t count) {
        if (count != 0) {
            text += '\n';
            text += std::string(label) + ": " + std::to_string(count);
        }
    };
    line_if_any("Skipped, output already exists", counts.output_existed);
    line_if_any("Skipped, not a regular file", counts.not_regular);
    line_if_any("Failed", counts.failed);
    line_if_any("Folders that could not be read", counts.unreadable_folders);
    for (const auto& folder : counts.first_unreadable_folders) {
        text += '\n';
        text += display_path(folder);
    }
    const std::size_t named = counts.first_unreadable_folders.size();
    if (named != 0 && counts.unreadable_folders > named) {
        text += "\nand " + std::to_string(counts.unreadable_folders - named) + " more";
    }
    return text;
}

}  // namespace quillfen
