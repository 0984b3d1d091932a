// Start-up: the process kept out of crash dumps, the appearance, the main
// window and its rows (start_up.h), then the event loop until the window is
// closed.

#include "start_up.h"

#include "platform/secret_pages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before anything holds a secret: a crash must not write the password
    // or the files' contents to a dump.
    quillfen::platform::make_process_undumpable();
    QApplication application(argc, argv);
    quillfen::set_up_application(application);

    quillfen::ProgramWindow window(quillfen::badge_image_path());

    window.app.show();
    return application.exec();
}
