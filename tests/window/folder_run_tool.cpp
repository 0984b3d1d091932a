// One folder run through the window, with its two choosers answered from the
// command line and its boxes printed: lets scripts drive the program's own
// encrypt and decrypt paths in one build and check the files in another.
//
//   quillfen_folder_run encrypt|decrypt <input folder> <output folder> <password>
//
// Exits 0 only when the run's last box is its success box and no other came.

#include "start_up.h"
#include "support/scripted_dialogs.h"
#include "window/chooser_path.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const bool encrypt = arguments.value(1) == QLatin1String("encrypt");
    if (arguments.size() != 5 || (!encrypt && arguments.value(1) != QLatin1String("decrypt"))) {
        std::fprintf(stderr,
                     "usage: quillfen_folder_run encrypt|decrypt <input> <output> "
                     "<password>\n");
        return 2;
    }
    quillfen::set_up_application(application);

    // The folders as the choosers would have named them.
    quillfen::testing::ScriptedDialogs dialogs({quillfen::path_from_chooser_text(arguments[2]),
                                                quillfen::path_from_chooser_text(arguments[3])});
    quillfen::ProgramWindow window(QStringLiteral("no-such-picture.png"), &dialogs);
    quillfen::ImageEncryptDecryptApp& controls = window.app_instance;
    controls.password_entry->setText(arguments[4]);
    if (encrypt) {
        controls.encrypt_folder();
    } else {
        controls.decrypt_folder();
    }

    for (const auto& box : dialogs.boxes) {
        std::printf("%s: %s\n", box.title.c_str(), box.text.c_str());
    }
    const bool succeeded =
        dialogs.boxes.size() == 1 &&
        dialogs.boxes.front().kind == quillfen::testing::RecordedBox::Kind::information;
    return succeeded ? 0 : 1;
}
