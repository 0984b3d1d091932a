#pragma once
// A run lets the window breathe: repaints, timers and queued calls are
// delivered while it works (user input waits for its end). This keeps such
// an event from starting a second run inside the first, or from closing the
// window under it.

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

namespace quillfen {

class OneRunAtATime : public QObject {
public:
    // Watches `window`'s close requests; the window must outlive this.
    explicit OneRunAtATime(QWidget* window);

    // Runs `work` to its end, unless a run is going already: then does
    // nothing, as if the second request had come after the first run. A close
    // of the window asked for meanwhile is carried out once `work` is done.
    void run(const std::function<void()>& work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool running_ = false;
    bool close_waiting_ = false;
};

}  // namespace quillfen
