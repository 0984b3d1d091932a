#pragma once
// The window's rows: stacked from the top in the order they are added, each
// centred at its natural width, with the same padding above and below it.
// Paddings of neighbouring rows add up; nothing is stretched.

class QWidget;

namespace quillfen {

// Adds `row` (which becomes a child of `window`) below the rows already there.
void add_row(QWidget* window, QWidget* row, int vertical_padding);

}  // namespace quillfen
