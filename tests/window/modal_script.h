#pragma once
// Qt's real folder choosers and message boxes, answered from a timer as they
// come up, as a person would answer them.

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

namespace quillfen::testing {

// Answers each modal dialog that comes up with the next step of a script.
// A dialog that comes up after the script has run out, or that a step left
// open, is cancelled and fails the test, so no dialog can hang the run.
class ModalScript {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalScript(std::deque<Step> steps);

    bool finished() const { return steps_.empty(); }

private:
    void answer_modal();
    static void cancel(QWidget* modal);

    std::deque<Step> steps_;
    QDeadlineTimer deadline_;
    QPointer<QWidget> answered_;
    QTimer poll_;
};

// A folder chooser with this title over `parent`, answered with `folder`.
// With `opens_in`, the chooser must have opened there.
ModalScript::Step choose(const QString& title, const std::filesystem::path& folder, QWidget* parent,
                         const std::optional<QString>& opens_in = std::nullopt);

// A folder chooser with this title over `parent`, cancelled.
ModalScript::Step cancel_chooser(const QString& title, QWidget* parent);

// A box of this kind, title and text over `parent`, closed with its button.
ModalScript::Step expect_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                             QWidget* parent);

// Lets the event loop run until every step of the script was taken.
void run_until_finished(const ModalScript& script);

// Clicks the button from the event loop, as a person clicks, so that the
// test's own loop keeps running the script while the operation waits on its
// dialogs; returns once the script is done.
void click_and_answer(QWidget* button, std::deque<ModalScript::Step> steps);

}  // namespace quillfen::testing
