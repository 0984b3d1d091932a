// Renders the program's window, built as start-up builds it, to a PNG for the
// README: a password typed and the keyboard focus on "Encrypt Folder", so the
// picture also shows the focus ring. Offscreen, so no display is needed.
//
// To re-make docs/window.png, from the top of the repository:
//   cmake --build build --target screenshot

#include "start_up.h"
#include "window/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <picture> <output.png>\n", argv[0]);
        return EXIT_FAILURE;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quillfen::set_up_application(application);

    quillfen::ProgramWindow window(QString::fromLocal8Bit(argv[1]));
    QWidget& app = window.app;
    app.show();
    app.activateWindow();
    if (!QTest::qWaitForWindowActive(&app)) {
        std::fprintf(stderr, "%s: the window did not become active\n", argv[0]);
        return EXIT_FAILURE;
    }

    QTest::keyClicks(window.app_instance.password_entry, QStringLiteral("correct horse"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();

    const QPixmap shot = app.grab();
    if (shot.deviceIndependentSize().toSize() !=
        QSize(quillfen::window_width, quillfen::window_height)) {
        std::fprintf(stderr, "%s: the window rendered at %d x %d\n", argv[0], shot.width(),
                     shot.height());
        return EXIT_FAILURE;
    }
    if (!shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
