#include "window/one_run_at_a_time.h"

#include <QEvent>
#include <QWidget>

namespace quillfen {

OneRunAtATime::OneRunAtATime(QWidget* window) : window_(window)
{
    window_->installEventFilter(this);
}

void OneRunAtATime::run(const std::function<void()>& work)
{
    if (running_) {
        return;
    }
    {
        // Cleared however the work ends, so one failure cannot lock the buttons.
        struct Running {
            bool& flag;
            explicit Running(bool& running) : flag(running) { flag = true; }
            ~Running() { flag = false; }
        } const running(running_);
        work();
    }
    if (close_waiting_) {
        close_waiting_ = false;
        window_->close();
    }
}

// Closing mid-run would hide the window while its boxes are still to come and
// end the program as soon as the run returns, with the person never told how
// it went. The request is kept instead and honoured after the closing box.
bool OneRunAtATime::eventFilter(QObject* watched, QEvent* event)
{
    if (running_ && watched == window_ && event->type() == QEvent::Close) {
        close_waiting_ = true;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillfen
