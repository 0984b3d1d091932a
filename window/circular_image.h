#pragma once
// The badge: a picture squeezed to a size and cut to the ellipse inscribed in
// it. Uses Qt's image classes only, no widgets, so it works without a window.

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace quillfen {

inline constexpr QSize default_badge_size{100, 100};

// Reads the picture at `image_path` (any format Qt reads), resizes it to
// exactly `size` without keeping its aspect ratio, and gives a copy whose
// alpha channel is 255 inside the inscribed ellipse and 0 outside it, whatever
// alpha the picture had. On failure writes the one line
// "Error loading image: <description>" to standard output and gives nothing.
std::optional<QImage> create_circular_image(const QString& image_path,
                                            QSize size = default_badge_size);

}  // namespace quillfen
