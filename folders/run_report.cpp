/*
 * Tallies the folders a run could not read and turns its counts into the closing box's lines. The
 * total takes in each such folder while only the first few paths are kept, so the list stays small
 * and the text can still tell how many it leaves unnamed.
 */
#include "folders/run_report.h"

#include "folders/folder_texts.h"
#include "platform/display_path.h"

namespace quillfen {
namespace {

using namespace folder_texts;

// The closing box names at most this many unreadable folders.
constexpr std::size_t unreadable_folders_named = 5;

}  // namespace

void RunCounts::add_unreadable_folder(const std::filesystem::path& folder)
{
    ++unreadable_folders;
    // The count above goes on past the limit: a seventh folder raises it to 7 while the list stays
    // at 5.
    if (first_unreadable_folders.size() < unreadable_folders_named) {
        first_unreadable_folders.push_back(folder);
    }
}

std::string problems_text(std::string_view headline, std::string_view written_label,
                          const RunCounts& counts)
{
    std::string text(headline);
    text += '\n';
    text += std::string(written_label) + std::string(label_separator) +
            std::to_string(counts.written) + std::string(written_of) +
            std::to_string(counts.selected);
    const auto line_if_any = [&](std::string_view label, std::size_t count) {
        if (count != 0) {
            text += '\n';
            text += std::string(label) + std::string(label_separator) + std::to_string(count);
        }
    };
    line_if_any(output_existed_label, counts.output_existed);
    line_if_any(not_regular_label, counts.not_regular);
    line_if_any(failed_label, counts.failed);
    line_if_any(unreadable_folders_label, counts.unreadable_folders);
    for (const auto& folder : counts.first_unreadable_folders) {
        text += '\n';
        text += display_path(folder);
    }
    const std::size_t named = counts.first_unreadable_folders.size();
    // With 7 unreadable folders and 5 of them named, the last line reads "and 2 more"; when all
    // are named, there is no such line.
    if (named != 0 && counts.unreadable_folders > named) {
        text += '\n';
        text += std::string(and_prefix) + std::to_string(counts.unreadable_folders - named) +
                std::string(more_suffix);
    }
    return text;
}

}  // namespace quillfen
