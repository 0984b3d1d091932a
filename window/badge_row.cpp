/*
 * Turns a picture path into one label in the window, showing either the picture cut to an ellipse
 * or a text tile when no image comes back. Both branches meet at the same add_row call, so the row
 * is added either way.
 */
#include "window/badge_row.h"

#include "window/circular_image.h"
#include "window/row_stack.h"
#include "window/theme.h"
#include "window/window_texts.h"

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QPixmap>
#include <QString>

namespace quillfen {
namespace {

constexpr QSize badge_size{120, 120};
constexpr int badge_padding = 20;
// Room around the placeholder's text, so it reads as a tile, not a stray word.
constexpr QMargins placeholder_margins{14, 8, 14, 8};
// Shows through the badge's transparent corners, and behind the placeholder.
const QColor badge_background{0x28, 0x24, 0x24};

}  // namespace

QLabel* add_badge_row(QWidget* window, const QString& image_path)
{
    // An empty result has already been reported on standard output by create_circular_image, so
    // this function only picks what to show.
    const std::optional<QImage> circular_image = create_circular_image(image_path, badge_size);
    QLabel* row_label = nullptr;
    if (circular_image) {
        const QPixmap image = QPixmap::fromImage(*circular_image);
        auto* img_label = new QLabel(window);
        img_label->setObjectName(QStringLiteral("img_label"));
        img_label->setPixmap(image);
        img_label->setAccessibleName(texts::badge_accessible_name.toString());
        img_label->setFixedSize(badge_size);
        set_label_colours(img_label, Qt::white, badge_background);
        row_label = img_label;
    } else {
        auto* placeholder_label = new QLabel(texts::image_not_found.toString(), window);
        placeholder_label->setObjectName(QStringLiteral("placeholder_label"));
        // Unlike the badge, the placeholder gets no fixed size: its size hint follows the text
        // plus 28 pixels across and 16 down.
        placeholder_label->setContentsMargins(placeholder_margins);
        set_label_colours(placeholder_label, Qt::white, badge_background);
        row_label = placeholder_label;
    }
    add_row(window, row_label, badge_padding);
    return row_label;
}

}  // namespace quillfen
