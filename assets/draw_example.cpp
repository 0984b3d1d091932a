// Draws example.png, the program's own picture: a folder with a padlock in
// front of it on a deep blue disc. It is cut to a circle in the window, so
// everything that matters sits well inside the inscribed circle.
//
// To re-make the picture, from the top of the repository:
//   cmake --build build --target quillfen_draw_example
//   QT_QPA_PLATFORM=offscreen build/window/quillfen_draw_example assets/example.png

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>

#include <cstdio>

namespace {

constexpr int picture_size = 512;

const QColor disc_centre{0x2b, 0x6a, 0xb8};
const QColor disc_edge{0x0c, 0x1e, 0x3a};
const QColor rim{0x6f, 0xa8, 0xea};
const QColor folder_back{0xd9, 0x93, 0x1f};
const QColor folder_front_top{0xff, 0xd0, 0x62};
const QColor folder_front_bottom{0xf2, 0xa9, 0x2e};
const QColor lock_body_top{0x24, 0x4a, 0x7e};
const QColor lock_body_bottom{0x14, 0x2c, 0x50};
const QColor shackle{0xe6, 0xec, 0xf3};
const QColor keyhole{0xff, 0xd0, 0x62};

void draw_disc(QPainter& painter)
{
    QRadialGradient glow(QPointF(picture_size * 0.42, picture_size * 0.36), picture_size * 0.75);
    glow.setColorAt(0.0, disc_centre);
    glow.setColorAt(1.0, disc_edge);
    painter.fillRect(QRectF(0, 0, picture_size, picture_size), glow);

    // A thin ring just inside the circle the window cuts, like a badge's rim.
    QPen ring(rim, 6);
    ring.setCosmetic(false);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    const double inset = picture_size * 0.035;
    painter.drawEllipse(QRectF(inset, inset, picture_size - 2 * inset, picture_size - 2 * inset));
}

void draw_shadow(QPainter& painter, const QRectF& under)
{
    QRadialGradient shadow(under.center(), under.width() / 2);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(under);
}

void draw_folder(QPainter& painter)
{
    const double left = 118;
    const double right = 394;
    const double top = 150;
    const double bottom = 356;

    draw_shadow(painter, QRectF(left - 10, bottom - 26, right - left + 20, 52));

    // The back sheet with its tab on the left.
    QPainterPath back;
    back.moveTo(left, top + 14);
    back.quadTo(left, top, left + 14, top);
    back.lineTo(left + 88, top);
    back.quadTo(left + 100, top, left + 108, top + 12);
    back.lineTo(left + 118, top + 26);
    back.lineTo(right - 14, top + 26);
    back.quadTo(right, top + 26, right, top + 40);
    back.lineTo(right, bottom - 14);
    back.quadTo(right, bottom, right - 14, bottom);
    back.lineTo(left + 14, bottom);
    back.quadTo(left, bottom, left, bottom - 14);
    back.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(folder_back);
    painter.drawPath(back);

    // The front sheet, a little lower, slightly wider at its top edge.
    QLinearGradient front_fill(0, top + 58, 0, bottom);
    front_fill.setColorAt(0.0, folder_front_top);
    front_fill.setColorAt(1.0, folder_front_bottom);
    QPainterPath front;
    front.addRoundedRect(QRectF(left, top + 58, right - left, bottom - top - 58), 14, 14);
    painter.setBrush(front_fill);
    painter.drawPath(front);

    // A soft highlight along the front sheet's top edge.
    painter.setPen(QPen(QColor(255, 255, 255, 90), 3));
    painter.drawLine(QPointF(left + 14, top + 60), QPointF(right - 14, top + 60));
}

void draw_padlock(QPainter& painter)
{
    const QRectF body(312, 300, 124, 100);

    draw_shadow(painter, QRectF(body.left() - 6, body.bottom() - 14, body.width() + 12, 32));

    // The shackle: a thick arch whose legs go down into the body.
    QPen shackle_pen(shackle, 17, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(shackle_pen);
    painter.setBrush(Qt::NoBrush);
    const double arch_left = body.left() + 26;
    const double arch_right = body.right() - 26;
    const double arch_radius = (arch_right - arch_left) / 2;
    const double leg_top = body.top() - 22;
    QPainterPath arch;
    arch.moveTo(arch_left, body.top() + 4);
    arch.lineTo(arch_left, leg_top);
    arch.arcTo(QRectF(arch_left, leg_top - arch_radius, 2 * arch_radius, 2 * arch_radius), 180,
               -180);
    arch.lineTo(arch_right, body.top() + 4);
    painter.drawPath(arch);

    QLinearGradient body_fill(0, body.top(), 0, body.bottom());
    body_fill.setColorAt(0.0, lock_body_top);
    body_fill.setColorAt(1.0, lock_body_bottom);
    painter.setPen(QPen(shackle, 5));
    painter.setBrush(body_fill);
    painter.drawRoundedRect(body, 16, 16);

    // The keyhole: a round head and a tapering slot below it.
    const QPointF centre = body.center() - QPointF(0, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(keyhole);
    painter.drawEllipse(centre, 13, 13);
    const QPointF slot[] = {centre + QPointF(-7, 4), centre + QPointF(-11, 38),
                            centre + QPointF(11, 38), centre + QPointF(7, 4)};
    painter.drawPolygon(slot, 4);
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    QImage picture(picture_size, picture_size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_disc(painter);
        // The folder and the padlock together, centred on the disc.
        painter.translate(-21, -19);
        draw_folder(painter);
        draw_padlock(painter);
    }
    // Stored opaque: the window makes the round cut itself.
    if (!picture.convertToFormat(QImage::Format_RGB32)
             .save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
