// Qt's real folder chooser and message boxes, answered as they come up
// (modal_script.h).

#include "modal_script.h"
#include "support/temp_folder.h"
#include "window/qt_dialogs.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// Folders named beyond ASCII come back from the chooser as the same paths.
// One output exists already: its warning comes mid-run, while the run is busy.
TEST(RealDialogs, RunAnEncryptionThroughTheWindowAndKeepTheBusyCursorOffEveryBox)
{
    TempFolder folder;
    const fs::path input = folder / fs::path(u8"Eingabe ü 文件");
    const fs::path output = folder / fs::path(u8"Ausgabe é");
    fs::create_directories(input);
    fs::create_directories(output);
    write_bytes(input / "a.txt", "first file");
    write_bytes(input / "b.txt", "second file");
    write_bytes(output / "b.txt.enc", "already here");

    MainWindowUnderTest window(no_picture, nullptr);
    QWidget* app = &window.app;
    window.app_instance.password_entry->setText(QStringLiteral("hunter2"));
    const QString existing = to_qstring(output / "b.txt.enc");

    click_and_answer(window.app_instance.encrypt_button,
                     {
                         choose("Select Folder to Encrypt", input, app),
                         choose("Select Output Folder for Encrypted Files", output, app),
                         expect_box(QMessageBox::Warning, "File Exists",
                                    "Encrypted file already exists: " + existing, app),
                         expect_box(QMessageBox::Warning, "Completed with problems",
                                    "Encryption finished, but some files were not encrypted.\n"
                                    "Encrypted: 1 of 2\n"
                                    "Skipped, output already exists: 1",
                                    app),
                     });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(folder_names(output), (std::vector<std::string>{"a.txt.enc", "b.txt.enc"}));
    EXPECT_EQ(read_bytes(output / "b.txt.enc"), "already here");
    EXPECT_EQ(fs::file_size(output / "a.txt.enc"), 48u);

    // The busy cursor itself: on between set_busy calls, lifted for a box and
    // put back after it.
    QtDialogs dialogs(app);
    dialogs.set_busy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ModalScript busy_script({expect_box(QMessageBox::Information, "Title", "Text", app)});
    dialogs.information("Title", "Text");
    EXPECT_TRUE(busy_script.finished());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    dialogs.set_busy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Names may hold what looks like markup; every kind of box shows them as
// they are, or it would name a file that does not exist.
TEST(RealDialogs, EveryBoxShowsMarkupInNamesAsWritten)
{
    QWidget parent;
    QtDialogs dialogs(&parent);
    const std::vector<std::string> texts = {
        "Encrypted file already exists: /home/me/<b>draft.txt.enc",
        "cannot open /home/me/a &lt; b.txt: Permission denied",
        "cannot open /home/me/x<br>y: No such file or directory",
        "<p align=center>not a paragraph</p>",
    };
    for (const std::string& text : texts) {
        const QString shown = QString::fromStdString(text);
        ModalScript script({
            expect_box(QMessageBox::Information, "Title", shown, &parent),
            expect_box(QMessageBox::Warning, "Title", shown, &parent),
            expect_box(QMessageBox::Critical, "Title", shown, &parent),
        });
        dialogs.information("Title", text);
        dialogs.warning("Title", text);
        dialogs.error("Title", text);
        EXPECT_TRUE(script.finished()) << text;
    }
}

}  // namespace
}  // namespace quillfen::testing
