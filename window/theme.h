#pragma once
// The program's appearance: dark widgets with a blue accent, for the main
// window and for every dialog it opens.

class QApplication;

namespace quillfen {

// Call once, before any window is made.
void apply_dark_appearance(QApplication& application);

}  // namespace quillfen
