#include "window/one_run_at_a_time.h"

#include "window/accessible_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

#include <algorithm>

namespace quillfen {

OneRunAtATime::OneRunAtATime(QWidget* window, std::initializer_list<QWidget*> controls)
    : window_(window), controls_(controls)
{
    window_->installEventFilter(this);
    // Logging out mid-run: the session is asked to wait, as for the close.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
                     [this](QSessionManager& session) {
                         if (running_ && session.allowsInteraction()) {
                             session.cancel();
                         }
                     });
}

void OneRunAtATime::run(const std::function<void()>& work)
{
    if (running_) {
        return;
    }
    {
        // Cleared however the work ends, so one failure cannot lock the buttons.
        struct Running {
            OneRunAtATime& runs;
            explicit Running(OneRunAtATime& owner) : runs(owner) { runs.show_running(true); }
            ~Running() { runs.show_running(false); }
        } const running(*this);
        work();
    }
}

void OneRunAtATime::show_running(bool running)
{
    running_ = running;
    if (running) {
        // A focused control that is disabled hands the keyboard to the next
        // one in the chain, the entry at last, which selects its whole text as
        // if tabbed into: the focus is put aside instead, and back afterwards.
        QWidget* focused = window_->focusWidget();
        focused_ = std::find(controls_.begin(), controls_.end(), focused) != controls_.end()
                       ? focused
                       : nullptr;
        if (focused_) {
            focused_->clearFocus();
        }
    }
    for (QWidget* control : controls_) {
        control->setEnabled(!running);
    }
    if (!running && focused_) {
        focused_->setFocus(Qt::OtherFocusReason);
        focused_ = nullptr;
    }
    set_window_busy(*window_, running);
}

// Closing mid-run would hide the window while its boxes are still to come and
// end the program as soon as the run returns, with the person never told how
// it went. The request is refused rather than kept for later, because Qt
// itself drops a system's close that reaches the window while a chooser or a
// box is open over it, and holds one that comes while files are written (as
// user input) until the next box: keeping only the closes that reach this
// filter would carry out some and not others.
bool OneRunAtATime::eventFilter(QObject* watched, QEvent* event)
{
    if (running_ && watched == window_ && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillfen
