#pragma once
// The dialogs of the real program: Qt's folder chooser and message boxes,
// modal over the main window, and the busy cursor while a run works.

#include "dialogs/dialogs.h"

class QWidget;

namespace quillfen {

class QtDialogs : public Dialogs {
public:
    // `window` is the parent of every chooser and box; it must outlive this.
    explicit QtDialogs(QWidget* window);
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    std::optional<std::filesystem::path> choose_folder(
        std::string_view title, const std::filesystem::path& start_folder) override;
    void information(std::string_view title, std::string_view text) override;
    void warning(std::string_view title, std::string_view text) override;
    void error(std::string_view title, std::string_view text) override;
    void set_busy(bool busy) override;

protected:
    void breathe() override;

private:
    QWidget* window_;
    bool busy_ = false;
};

}  // namespace quillfen
