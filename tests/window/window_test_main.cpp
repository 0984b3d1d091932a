// The window tests need one QApplication for the whole run, with the
// program's own appearance, on the offscreen platform unless told otherwise.

#include "start_up.h"

#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Also when the tests are only listed at build time, where no display
    // is set up; QT_QPA_PLATFORM=xcb shows the windows instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    quillfen::set_up_application(application);
    const int status = RUN_ALL_TESTS();
    quillfen::end_at_once_on_wayland(status);
    return status;
}
