// Makes the desktop's icons from the program's picture: one PNG per size of
// the hicolor theme, as <folder>/<size>x<size>/apps/<name>.png. Run by the
// build; Qt's own PNG support is all it needs, so no display and no network.
//
//   quillfen_make_icons <picture> <folder> <name> <size>...

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <picture> <folder> <name> <size>...\n", argv[0]);
        return EXIT_FAILURE;
    }
    const QString picture_path = QString::fromLocal8Bit(argv[1]);
    const QImage picture(picture_path);
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return EXIT_FAILURE;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString size_folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString icon_path =
            folder.filePath(QStringLiteral("%1/%2.png").arg(size_folder, name));
        const QImage icon =
            picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (size <= 0 || !folder.mkpath(size_folder) || !icon.save(icon_path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write the %d px icon %s\n", argv[0], size,
                         qPrintable(icon_path));
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
