// The badge: size, the circular cut, the replaced alpha, and the failures.

#include "window/circular_image.h"

#include "support/stdout_capture.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quillfen::testing {
namespace {

// Vertical stripes red, green, blue, of equal width.
QImage striped_picture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    const int third = size.width() / 3;
    QPainter painter(&picture);
    painter.fillRect(0, 0, third, size.height(), Qt::red);
    painter.fillRect(third, 0, third, size.height(), Qt::green);
    painter.fillRect(2 * third, 0, size.width() - 2 * third, size.height(), Qt::blue);
    return picture;
}

// A picture with transparency of its own: fully transparent in its middle,
// half transparent elsewhere.
QImage translucent_picture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(30, 90, 200, 128));
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2,
                     Qt::transparent);
    return picture;
}

struct ShapeCase {
    const char* name;
    QImage picture;
    std::optional<QSize> requested;  // nothing: the default size
    QSize expected;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const ShapeCase& param, std::ostream* out)
{
    *out << param.name;
}

class BadgeShape : public ::testing::TestWithParam<ShapeCase> {};

// Every pixel wholly inside the inscribed ellipse is opaque and every pixel
// wholly outside it is transparent, whatever the picture's own alpha was.
TEST_P(BadgeShape, IsOpaqueInsideTheInscribedEllipseAndTransparentOutside)
{
    const ShapeCase& shape = GetParam();
    TempFolder folder;
    save_picture(shape.picture, folder / "picture.png");

    const auto badge = shape.requested ? create_circular_image(to_qstring(folder / "picture.png"),
                                                               *shape.requested)
                                       : create_circular_image(to_qstring(folder / "picture.png"));
    ASSERT_TRUE(badge.has_value());
    ASSERT_EQ(badge->size(), shape.expected);
    ASSERT_TRUE(badge->hasAlphaChannel());

    const double a = shape.expected.width() / 2.0;
    const double b = shape.expected.height() / 2.0;
    const auto inside = [&](double x, double y) {
        const double dx = (x - a) / a;
        const double dy = (y - b) / b;
        return dx * dx + dy * dy <= 1.0;
    };
    int opaque = 0;
    int transparent = 0;
    for (int y = 0; y < shape.expected.height(); ++y) {
        for (int x = 0; x < shape.expected.width(); ++x) {
            const int alpha = qAlpha(badge->pixel(x, y));
            const bool wholly_inside =
                inside(x, y) && inside(x + 1, y) && inside(x, y + 1) && inside(x + 1, y + 1);
            // The point of the pixel's square nearest the centre.
            const double near_x = std::clamp(a, double(x), double(x + 1));
            const double near_y = std::clamp(b, double(y), double(y + 1));
            if (wholly_inside) {
                ASSERT_EQ(alpha, 255) << "inside the circle at " << x << ", " << y;
                ++opaque;
            } else if (!inside(near_x, near_y)) {
                ASSERT_EQ(alpha, 0) << "outside the circle at " << x << ", " << y;
                ++transparent;
            }
        }
    }
    // The corners lie outside and the centre inside in every case.
    EXPECT_GT(opaque, 0);
    EXPECT_GT(transparent, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BadgeShape,
    ::testing::Values(
        ShapeCase{"opaque_square",
                  solid_picture({200, 200}, QColor(200, 40, 40)),
                  QSize(120, 120),
                  {120, 120}},
        ShapeCase{"wide_300_by_150", striped_picture({300, 150}), QSize(120, 120), {120, 120}},
        ShapeCase{"own_transparency", translucent_picture({120, 120}), QSize(120, 120), {120, 120}},
        ShapeCase{"default_size", solid_picture({64, 64}, Qt::darkCyan), std::nullopt, {100, 100}},
        ShapeCase{"not_square", solid_picture({50, 50}, Qt::yellow), QSize(90, 60), {90, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 300 x 150 picture is squeezed to the square, not cropped or letterboxed:
// all three stripes are there, each a third of the width.
TEST(Badge, SqueezesAWidePictureWithoutKeepingItsAspectRatio)
{
    TempFolder folder;
    save_picture(striped_picture({300, 150}), folder / "wide.png");
    const auto badge = create_circular_image(to_qstring(folder / "wide.png"), QSize(120, 120));
    ASSERT_TRUE(badge.has_value());
    EXPECT_EQ(badge->size(), QSize(120, 120));
    EXPECT_EQ(QColor(badge->pixel(22, 60)), QColor(Qt::red));
    EXPECT_EQ(QColor(badge->pixel(60, 60)), QColor(Qt::green));
    EXPECT_EQ(QColor(badge->pixel(98, 60)), QColor(Qt::blue));
    // Top and bottom rows of the picture reach the top and bottom of the circle.
    EXPECT_EQ(QColor(badge->pixel(60, 1)), QColor(Qt::green));
    EXPECT_EQ(QColor(badge->pixel(60, 118)), QColor(Qt::green));
}

enum class BrokenPicture { missing, text, empty, truncated_png };

struct FailureCase {
    const char* name;
    BrokenPicture kind;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const FailureCase& param, std::ostream* out)
{
    *out << param.name;
}

class BadgeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BadgeFailure, GivesNothingAndOneLineOnStandardOutput)
{
    TempFolder folder;
    const auto path = folder / "example.png";
    switch (GetParam().kind) {
    case BrokenPicture::missing:
        break;
    case BrokenPicture::text:
        write_bytes(path, "this is not a picture\n");
        break;
    case BrokenPicture::empty:
        write_bytes(path, "");
        break;
    case BrokenPicture::truncated_png: {
        save_picture(striped_picture({300, 150}), folder / "whole.png");
        const std::string whole = read_bytes(folder / "whole.png");
        write_bytes(path, whole.substr(0, whole.size() / 3));
        break;
    }
    }

    StdoutCapture capture;
    const auto badge = create_circular_image(to_qstring(path), QSize(120, 120));
    const std::string output = capture.finish();

    EXPECT_FALSE(badge.has_value());
    const std::string prefix = "Error loading image: ";
    ASSERT_EQ(output.rfind(prefix, 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(output.back(), '\n');
    // The image library's own description follows the prefix.
    EXPECT_GT(output.size(), prefix.size() + 1) << output;
}

INSTANTIATE_TEST_SUITE_P(Files, BadgeFailure,
                         ::testing::Values(FailureCase{"missing", BrokenPicture::missing},
                                           FailureCase{"text", BrokenPicture::text},
                                           FailureCase{"empty", BrokenPicture::empty},
                                           FailureCase{"truncated_png",
                                                       BrokenPicture::truncated_png}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillfen::testing
