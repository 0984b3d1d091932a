#include "window/theme.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace quillfen {
namespace {

// Fusion draws every widget from the palette alone, so the look is the same on
// every platform and nothing of the desktop's own (often light) theme leaks in.
constexpr const char* style_name = "Fusion";
constexpr int default_point_size = 10;
constexpr const char* label_family = "Arial";

const QColor surface{0x24, 0x24, 0x24};
const QColor field{0x34, 0x36, 0x38};
const QColor field_border{0x56, 0x5b, 0x5e};
const QColor text{0xec, 0xec, 0xec};
const QColor muted_text{0x8e, 0x93, 0x96};
const QColor accent{0x2a, 0x6f, 0xc9};
const QColor accent_hover{0x3a, 0x82, 0xdc};
const QColor accent_pressed{0x1d, 0x55, 0x9f};
const QColor link{0x6a, 0xa8, 0xf0};

QPalette dark_palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::AlternateBase, surface.lighter(120));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, muted_text);
    palette.setColor(QPalette::Button, accent);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::ToolTipBase, field);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, field_border.lighter(130));
    palette.setColor(QPalette::Midlight, field_border);
    palette.setColor(QPalette::Mid, surface.lighter(150));
    palette.setColor(QPalette::Dark, surface.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted_text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Button, field);
    return palette;
}

// Flat rounded buttons without icons and a rounded entry; the colours are the
// palette's own so the two never disagree. The entry masks every character with "*"
// (code 42) whatever the platform's own mask character is.
//
// A button with keyboard focus shows a white ring with a black gap inside it:
// its border turns white and the fill draws only inside the padding. White
// stands out from the black window (21:1) and from every blue fill (at least
// 3.9:1, the hover blue). Unfocused, the transparent border and the padding
// are filled too, so the button looks and measures as a plain one. The ring
// replaces Fusion's own focus frame, which would tint the fill ("outline").
// Message box texts can be selected and copied, by mouse or keyboard.
QString style_sheet()
{
    return QStringLiteral(R"(
QPushButton {
    background-color: %1;
    background-clip: border;
    color: white;
    border: 2px solid transparent;
    border-radius: 7px;
    padding: 2px;
    min-width: 176px;
    min-height: 26px;
    font-size: 11pt;
}
QPushButton:hover { background-color: %2; }
QPushButton:pressed { background-color: %3; }
QPushButton:focus { border-color: white; background-clip: content; outline: none; }
QMessageBox { messagebox-text-interaction-flags: 3; }
QPushButton:disabled { background-color: %4; color: %5; }
QLineEdit {
    background-color: %4;
    color: %6;
    border: 2px solid %7;
    border-radius: 6px;
    padding: 5px 8px;
    font-size: 11pt;
    selection-background-color: %1;
    lineedit-password-character: 42;
}
QLineEdit:focus { border-color: %1; }
QProgressBar {
    background-color: %7;
    border: none;
    border-radius: 4px;
    max-height: 8px;
    min-height: 8px;
}
QProgressBar::chunk { background-color: %1; border-radius: 4px; }
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
)")
        .arg(accent.name(), accent_hover.name(), accent_pressed.name(), field.name(),
             muted_text.name(), text.name(), field_border.name());
}

}  // namespace

QFont label_font(int point_size)
{
    return QFont(QString::fromLatin1(label_family), point_size);
}

void set_label_colours(QLabel* label, const QColor& text, const QColor& background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    label->setAutoFillBackground(background.alpha() != 0);
}

void apply_dark_appearance(QApplication& application)
{
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(style_name))) {
        application.setStyle(style);
    }
    application.setPalette(dark_palette());
    // The rows' labels ask for Arial; the rest of the text, boxes included,
    // matches them.
    application.setFont(label_font(default_point_size));
    application.setStyleSheet(style_sheet());
}

}  // namespace quillfen
