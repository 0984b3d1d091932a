#pragma once
// The only way the cipher and the folder operations talk to the person at the
// desktop: modal folder choosers and message boxes. The window passes a Qt
// implementation; tests pass a scripted one, so nothing ever blocks on a modal
// dialog that no one will dismiss.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillfen {

// The title of every error box.
inline constexpr std::string_view error_title = "Error";

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal folder chooser with this title, opening in `start_folder`, or
    // in the home folder when that is empty; nothing when the user cancels.
    // A chooser remembers nothing from one opening to the next.
    virtual std::optional<std::filesystem::path> choose_folder(
        std::string_view title, const std::filesystem::path& start_folder) = 0;

    // Modal message boxes. Titles and texts are UTF-8.
    virtual void information(std::string_view title, std::string_view text) = 0;
    virtual void warning(std::string_view title, std::string_view text) = 0;
    virtual void error(std::string_view title, std::string_view text) = 0;

    // Brackets a run's work, so the window can show the busy cursor meanwhile.
    // The boxes above must be usable while busy.
    virtual void set_busy(bool /*busy*/) {}

    // A run stays inside the click that started it, so the window gets no
    // chance to repaint or answer the system unless the run gives it one. The
    // core calls breathe_if_due() at each natural pause (between chunks of a
    // file, between files, between groups of keys); it reaches breathe() at
    // most once per breathing_interval. breathe_now() reaches it at once, for
    // the moment a chooser has just closed.
    static constexpr std::chrono::milliseconds breathing_interval{100};
    void breathe_if_due();
    void breathe_now();

protected:
    // Lets the window repaint and answer the system, never taking user input.
    virtual void breathe() {}

    // For tests, which need breaths at known pauses rather than after some
    // time: zero breathes at every pause, a long interval at none of them.
    void set_breathing_interval(std::chrono::steady_clock::duration interval)
    {
        interval_ = interval;
    }

private:
    std::chrono::steady_clock::duration interval_ = breathing_interval;
    std::chrono::steady_clock::time_point last_breath_{};
};

}  // namespace quillfen
