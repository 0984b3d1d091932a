#include "window/main_window.h"

#include "window/accessible_window.h"
#include "window/row_stack.h"
#include "window/theme.h"
#include "window/window_texts.h"

#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace quillfen {
namespace {

constexpr int heading_point_size = 24;
constexpr int heading_padding = 10;

// Compiled into the program, one PNG of the icon for each size.
constexpr QStringView window_icon_folder = u":/icons/window";

QIcon window_icon()
{
    QIcon icon;
    const QDir folder(window_icon_folder.toString());
    for (const QString& name : folder.entryList(QDir::Files)) {
        icon.addFile(folder.filePath(name));
    }
    return icon;
}

}  // namespace

void set_up_main_window(QWidget& window)
{
    // Before the title: Qt 6.8 makes the window's accessible interface when
    // the title is set, to announce the new name, and keeps that one.
    install_window_accessibility();
    window.setWindowTitle(texts::window_title.toString());
    window.resize(window_width, window_height);
    // Set on the window alone: its message boxes and choosers are windows of
    // their own, which a widget's palette does not reach.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setWindowIcon(window_icon());
    window.setAccessibleName(texts::window_title.toString());
}

QLabel* add_heading(QWidget* window)
{
    auto* label = new QLabel(texts::heading.toString(), window);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(label_font(heading_point_size));
    set_label_colours(label, Qt::white, Qt::transparent);
    add_row(window, label, heading_padding);
    return label;
}

}  // namespace quillfen
