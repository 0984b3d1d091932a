#pragma once
// The program's appearance: dark widgets with a blue accent, for the main
// window and for every dialog it opens, and the look of the rows' labels.

#include <QFont>

class QApplication;
class QColor;
class QLabel;

namespace quillfen {

// Call once, before any window is made.
void apply_dark_appearance(QApplication& application);

// The typeface the rows' labels ask for, "Arial", at `point_size`.
QFont label_font(int point_size);

// Gives a label its own text and background colours; a background colour
// only shows when the label fills its background itself.
void set_label_colours(QLabel* label, const QColor& text, const QColor& background);

}  // namespace quillfen
