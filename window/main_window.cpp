#include "window/main_window.h"

#include "window/row_stack.h"
#include "window/window_texts.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace quillfen {
namespace {

constexpr int heading_point_size = 24;
constexpr int heading_padding = 10;

}  // namespace

void set_up_main_window(QWidget& window)
{
    window.setWindowTitle(texts::window_title.toString());
    window.resize(window_width, window_height);
    // Set on the window alone: its message boxes and choosers are windows of
    // their own, which a widget's palette does not reach.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

void set_label_colours(QLabel* label, const QColor& text, const QColor& background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    label->setAutoFillBackground(background.alpha() != 0);
}

QLabel* add_heading(QWidget* window)
{
    auto* label = new QLabel(texts::heading.toString(), window);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(QFont(QStringLiteral("Arial"), heading_point_size));
    set_label_colours(label, Qt::white, Qt::transparent);
    add_row(window, label, heading_padding);
    return label;
}

}  // namespace quillfen
