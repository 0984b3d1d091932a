// Start-up: the process kept out of crash dumps, a display to show the
// window on, the appearance, the main window and its rows (start_up.h), then
// the event loop until the window is closed.

#include "start_up.h"

#include "platform/secret_pages.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // Before anything holds a secret: a crash must not write the password
    // or the files' contents to a dump.
    quillfen::platform::make_process_undumpable();
    // Qt aborts when it finds no display, with lines meant for a developer.
    if (!quillfen::has_a_display(argc, argv)) {
        const std::string_view message = quillfen::no_display_message();
        std::fwrite(message.data(), 1, message.size(), stderr);
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    quillfen::set_up_application(application);

    quillfen::ProgramWindow window(quillfen::badge_image_path());

    window.app.show();
    const int status = application.exec();
    quillfen::end_at_once_on_wayland(status);
    return status;
}
