#pragma once
// The main window and its heading row, built by start-up in this order:
// set_up_main_window, the badge row (badge_row.h), add_heading, then the
// controls (ImageEncryptDecryptApp).

class QLabel;
class QWidget;

namespace quillfen {

inline constexpr int window_width = 500;
inline constexpr int window_height = 550;

// Title, initial size 500 x 550 and the black background; the program's
// icon, and the window's name and role for screen readers.
void set_up_main_window(QWidget& window);

// Row 2: the heading "Quillfen", white, "Arial" 24.
QLabel* add_heading(QWidget* window);

}  // namespace quillfen
