#pragma once
// What screen readers are told about the main window beyond what Qt tells
// them: the window is a window, and busy while a run lasts; the progress bar,
// which no operation moves, has no value to read.

class QWidget;

namespace quillfen {

// Call before anything asks about the window, setting its title included
// (Qt 6.8 announces the new title through the interface); Qt keeps one copy.
void install_window_accessibility();

// Marks `window` busy, or no longer, and tells assistive technology.
void set_window_busy(QWidget& window, bool busy);

}  // namespace quillfen
