#include "window/row_stack.h"

#include <QVBoxLayout>
#include <QWidget>

namespace quillfen {
namespace {

QVBoxLayout* row_layout_of(QWidget* window)
{
    if (auto* existing = qobject_cast<QVBoxLayout*>(window->layout())) {
        return existing;
    }
    auto* layout = new QVBoxLayout(window);
    // The rows' own paddings are the only space between them and around them.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Extra height goes below the last row instead of between the rows.
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

}  // namespace

void add_row(QWidget* window, QWidget* row, int vertical_padding)
{
    QVBoxLayout* layout = row_layout_of(window);
    layout->addSpacing(vertical_padding);
    layout->addWidget(row, 0, Qt::AlignHCenter);
    layout->addSpacing(vertical_padding);
}

}  // namespace quillfen
