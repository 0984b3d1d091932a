// Start-up: the appearance, the main window and its rows, then the event loop
// until the window is closed.

#include "window/badge_row.h"
#include "window/image_encrypt_decrypt_app.h"
#include "window/main_window.h"
#include "window/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace {

constexpr QStringView application_name = u"quillfen";

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(application_name.toString());
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLFEN_APP_ID));

    quillfen::apply_dark_appearance(application);

    QWidget app;
    quillfen::set_up_main_window(app);

    // Beside the executable, wherever the program was started from.
    const QString base_path = QCoreApplication::applicationDirPath();
    const QString image_path = QDir(base_path).filePath(quillfen::badge_picture_name.toString());

    quillfen::add_badge_row(&app, image_path);

    [[maybe_unused]] QLabel* const label = quillfen::add_heading(&app);

    ImageEncryptDecryptApp app_instance(&app);

    app.show();
    return application.exec();
}
