#pragma once
// The program's start-up, in the order it builds the window: the main window,
// the badge row, the heading, then the controls. main() runs it, and so do
// the window tests, the README's screenshot and the scripted folder runs, so
// each of them sees the program's own window.

#include "window/image_encrypt_decrypt_app.h"

#include <QLabel>
#include <QString>
#include <QWidget>

class QApplication;

namespace quillfen {

// The application's name, its desktop entry's name, Qt's own texts in the
// user's language and the appearance. Call once, before any window is made.
void set_up_application(QApplication& application);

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
