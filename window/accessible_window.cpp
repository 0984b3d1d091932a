#include "window/accessible_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QProgressBar>
#include <QVariant>
#include <QWidget>

namespace quillfen {
namespace {

// Where the window keeps its busy state for its accessible interface, which
// Qt makes and owns.
constexpr const char* busy_property = "quillfen_busy";

// Qt describes a plain top-level QWidget to screen readers as a "client"
// area, which they read as a filler; the main window is a window. Qt itself
// never reports a widget busy.
class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = widget()->property(busy_property).toBool();
        return state;
    }
};

// Qt gives every progress bar a value and, with it, "Increase" and "Decrease"
// actions; one that was never given a value reads as -1. Without a value
// interface, a screen reader reads a bar with no value.
bool never_given_a_value(const QProgressBar& bar)
{
    return bar.value() < bar.minimum();
}

QAccessibleInterface* window_rows(const QString& class_name, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (class_name == u"QWidget" && widget->isWindow()) {
        return new MainWindowAccessible(widget);
    }
    const auto* bar = qobject_cast<QProgressBar*>(widget);
    if (class_name == u"QProgressBar" && bar != nullptr && never_given_a_value(*bar)) {
        return new QAccessibleWidget(widget, QAccessible::ProgressBar);
    }
    return nullptr;
}

}  // namespace

void install_window_accessibility()
{
    QAccessible::installFactory(window_rows);
}

void set_window_busy(QWidget& window, bool busy)
{
    if (window.property(busy_property).toBool() == busy) {
        return;
    }
    window.setProperty(busy_property, busy);
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(&window, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace quillfen
