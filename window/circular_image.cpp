#include "window/circular_image.h"

#include "window/window_texts.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QRectF>

#include <iostream>

namespace quillfen {
namespace {

void report_failure(const QString& description)
{
    // Flushed at once: the line must not be lost if the program ends early,
    // and it is the only trace a missing picture leaves.
    std::cout << texts::image_error_prefix << description.toStdString() << '\n' << std::flush;
}

// 0 everywhere, 255 inside the ellipse whose box runs from (0, 0) to
// (width, height); the rim is antialiased.
QImage circular_mask(QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    if (mask.isNull()) {
        return mask;
    }
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QRectF(0, 0, size.width(), size.height()));
    return mask;
}

}  // namespace

std::optional<QImage> create_circular_image(const QString& image_path, QSize size)
{
    QImageReader reader(image_path);
    // Qt picks the reader by content as well as by suffix, so a picture
    // under the wrong extension still loads.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        report_failure(reader.errorString());
        return std::nullopt;
    }
    const QImage resized = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (resized.isNull() || resized.size() != size) {
        report_failure(texts::image_resize_failed.toString());
        return std::nullopt;
    }
    const QImage mask = circular_mask(size);
    if (mask.isNull()) {
        report_failure(texts::image_mask_failed.toString());
        return std::nullopt;
    }
    // QImage::setAlphaChannel multiplies into any alpha the image already
    // has; an opaque copy first makes the mask replace it instead.
    QImage badge = resized.convertToFormat(QImage::Format_RGB32);
    badge.setAlphaChannel(mask);
    return badge;
}

}  // namespace quillfen
