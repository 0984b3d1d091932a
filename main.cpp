// Start-up: the appearance, the main window and its rows (start_up.h), then
// the event loop until the window is closed.

#include "start_up.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    quillfen::set_up_application(application);

    quillfen::ProgramWindow window(quillfen::badge_image_path());

    window.app.show();
    return application.exec();
}
