#pragma once
// The only way the cipher and the folder operations talk to the person at the
// desktop: modal folder choosers and message boxes. The window passes a Qt
// implementation; tests pass a scripted one, so nothing ever blocks on a modal
// dialog that no one will dismiss.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillfen {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal folder chooser with this title; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> choose_folder(std::string_view title) = 0;

    // Modal message boxes. Titles and texts are UTF-8.
    virtual void information(std::string_view title, std::string_view text) = 0;
    virtual void warning(std::string_view title, std::string_view text) = 0;
    virtual void error(std::string_view title, std::string_view text) = 0;

    // Brackets a run's work, so the window can show the busy cursor meanwhile.
    // The boxes above must be usable while busy.
    virtual void set_busy(bool /*busy*/) {}
};

}  // namespace quillfen
