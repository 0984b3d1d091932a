#include "folders/run_report.h"

namespace quillfen {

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
    return text;
}

}  // namespace quillfen
