#pragma once
// Dialogs for tests and benchmarks: answers each folder chooser from a
// script and records every box, so nothing ever waits for a person.

#include "dialogs/dialogs.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillfen::testing {

struct RecordedBox {
    enum class Kind { information, warning, error };
    Kind kind;
    std::string title;
    std::string text;

    bool operator==(const RecordedBox&) const = default;
};

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() = default;
    // Each chooser takes the next answer; nothing (a cancel) once they run out.
    explicit ScriptedDialogs(std::vector<std::optional<std::filesystem::path>> answers);

    std::optional<std::filesystem::path> choose_folder(
        std::string_view title, const std::filesystem::path& start_folder) override;
    void information(std::string_view title, std::string_view text) override;
    void warning(std::string_view title, std::string_view text) override;
    void error(std::string_view title, std::string_view text) override;
    void set_busy(bool busy) override;

    std::vector<std::string> chooser_titles;
    // Where each chooser was asked to open; empty for the home folder.
    std::vector<std::filesystem::path> chooser_start_folders;
    std::vector<RecordedBox> boxes;
    std::vector<bool> busy_changes;
    // When each breath came, and what the test does at it (looks at the run
    // so far, pokes the window).
    std::vector<std::chrono::steady_clock::time_point> breaths;
    std::function<void()> at_breath;
    using Dialogs::set_breathing_interval;

protected:
    void breathe() override;

private:
    void record(RecordedBox::Kind kind, std::string_view title, std::string_view text);

    std::deque<std::optional<std::filesystem::path>> answers_;
};

// How GoogleTest shows a box when an expectation about it fails.
void PrintTo(const RecordedBox& box, std::ostream* out);

}  // namespace quillfen::testing
