#include "start_up.h"

#include "window/badge_row.h"
#include "window/main_window.h"
#include "window/qt_translations.h"
#include "window/theme.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace quillfen {
namespace {

// X11 names the window's class after it, which the desktop entry gives as
// its StartupWMClass.
constexpr QStringView application_name = u"" QUILLFEN_APPLICATION_NAME;

constexpr std::string_view no_display_text =
    "quillfen: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";

// The window's own set-up comes before its first row.
QLabel* set_up_window_and_badge(QWidget& app, const QString& image_path)
{
    set_up_main_window(app);
    return add_badge_row(&app, image_path);
}

}  // namespace

bool has_a_display(int argc, char* argv[])
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    return true;
#else
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return true;
        }
    }
    // Qt takes its options with one dash or two.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") {
            return true;
        }
    }
    return false;
#endif
}

std::string_view no_display_message()
{
    return no_display_text;
}

void set_up_application(QApplication& application)
{
    QApplication::setApplicationName(application_name.toString());
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLFEN_APP_ID));
    install_qt_translations(application);
    // Qt's own choosers and boxes only, never the desktop's (qt_dialogs.cpp
    // says why): set for the whole program, as Qt builds the desktop's
    // chooser along with each of its own, and GTK's makes its folders in the
    // home folder as it is built, even when it is never shown.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    apply_dark_appearance(application);
}

void end_at_once_on_wayland(int status)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

QString badge_image_path()
{
    // Beside the executable, wherever the program was started from.
    const QString base_path = QCoreApplication::applicationDirPath();
    return QDir(base_path).filePath(badge_picture_name.toString());
}

ProgramWindow::ProgramWindow(const QString& image_path, Dialogs* dialogs)
    : badge_label(set_up_window_and_badge(app, image_path)),
      label(add_heading(&app)),
      app_instance(&app, dialogs)
{
}

}  // namespace quillfen
