#pragma once
// Row 1 of the main window: the circular badge made from the program's
// picture, or the text "Image not found" when the picture cannot be loaded.
// Never stops start-up and never shows a box.

#include <QStringView>

class QLabel;
class QString;
class QWidget;

namespace quillfen {

// The picture's file name, looked for in the directory of the executable.
inline constexpr QStringView badge_picture_name = u"example.png";

// Adds the row and gives its label: `img_label` showing the 120 x 120 badge,
// or `placeholder_label` (the label's object name says which).
QLabel* add_badge_row(QWidget* window, const QString& image_path);

}  // namespace quillfen
