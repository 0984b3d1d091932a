#pragma once
// A run lets the window breathe: repaints, timers and queued calls are
// delivered while it works (user input waits for its end). This keeps such
// an event from starting a second run inside the first, or from closing the
// window under it; and it shows the run: the controls that start runs are
// inactive, and the window reports busy to assistive technology, from the
// click until the closing box has gone.

#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <vector>

class QEvent;
class QWidget;

namespace quillfen {

class OneRunAtATime : public QObject {
public:
    // Watches `window`'s close requests; the window and the controls must
    // outlive this.
    OneRunAtATime(QWidget* window, std::initializer_list<QWidget*> controls);

    // Runs `work` to its end, unless a run is going already: then does
    // nothing, as if the second request had come after the first run. A close
    // of the window asked for meanwhile is refused, whoever asks: the close
    // button, another program, the session ending (where the session lets a
    // program refuse).
    void run(const std::function<void()>& work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_running(bool running);

    QWidget* window_;
    std::vector<QWidget*> controls_;
    // The control that had the keyboard when the run began gets it back.
    QPointer<QWidget> focused_;
    bool running_ = false;
};

}  // namespace quillfen
