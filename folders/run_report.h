#pragma once
// The counts behind a run's closing box, and the box's text when the run did
// not fully succeed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

struct RunCounts {
    std::size_t selected = 0;  // entries, not folders, whose names pass the selection rule
    std::size_t written = 0;
    std::size_t output_existed = 0;
    std::size_t not_regular = 0;  // FIFOs, sockets, devices: never opened
    std::size_t failed = 0;
    std::size_t unreadable_folders = 0;
    // The first few of them, for the closing box to name.
    std::vector<std::filesystem::path> first_unreadable_folders{};

    void add_unreadable_folder(const std::filesystem::path& folder);

    bool all_files_written() const noexcept { return written == selected; }
    bool all_done() const noexcept { return all_files_written() && unreadable_folders == 0; }
};

// The lines of the "Completed with problems" box: the headline and
// "<written_label>: W of S" always, the other counts when not zero, and the
// first few folders that could not be read, one a line.
std::string problems_text(std::string_view headline, std::string_view written_label,
                          const RunCounts& counts);

}  // namespace quillfen
