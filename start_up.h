#pragma once
// The program's start-up, in the order it builds the window: the main window,
// the badge row, the heading, then the controls. main() runs it, and so do
// the window tests, the README's screenshot and the scripted folder runs, so
// each of them sees the program's own window.

#include "window/image_encrypt_decrypt_app.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <string_view>

class QApplication;

namespace quillfen {

// False when no display is at hand to show the window on: neither an X
// display nor a Wayland one is named, and no Qt platform was chosen
// (QT_QPA_PLATFORM, -platform); Qt would then abort. Always true on Windows.
// Call with main's arguments, before the application is made.
bool has_a_display(int argc, char* argv[]);

// The one line that says so, for standard error.
std::string_view no_display_message();

// The application's name, its desktop entry's name, Qt's own texts in the
// user's language and the appearance. Call once, before any window is made.
void set_up_application(QApplication& application);

// Once the event loop has returned, on Wayland: ends the process with
// `status` there and then, with standard output and error flushed, so that
// Qt never takes its Wayland connection down. Qt 6.4's Wayland client can
// deadlock in that teardown: its event thread may quit holding a read it
// prepared, and the frame queue's thread then waits on that read for ever,
// leaving a process with no window that never exits. Everything the program
// writes is closed by then. Returns on every other platform.
void end_at_once_on_wayland(int status);

// Where start-up looks for the badge picture.
QString badge_image_path();

// The window, built and not yet shown. `dialogs` null: Qt's own dialogs, as
// in the program.
//
// The members are in start-up's order, and that order is what builds the
// window: C++ makes them top to bottom, each adding its rows below those of
// the one before. Moving one moves its rows.
struct ProgramWindow {
    explicit ProgramWindow(const QString& image_path, Dialogs* dialogs = nullptr);

    QWidget app;
    QLabel* badge_label;
    QLabel* label;
    ImageEncryptDecryptApp app_instance;
};

}  // namespace quillfen
