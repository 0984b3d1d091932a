// The one test with Qt's real folder chooser and message boxes, answered from
// a timer as they come up, as a person would answer them.

#include "support/temp_folder.h"
#include "window/qt_dialogs.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

constexpr int patience_ms = 20'000;

// Answers each modal dialog that comes up with the next step of a script.
// A dialog that comes up after the script has run out, or that a step left
// open, is cancelled and fails the test, so no dialog can hang the run.
class ModalScript {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)), deadline_(patience_ms)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer_modal(); });
        poll_.start(10);
    }

    bool finished() const { return steps_.empty(); }

private:
    void answer_modal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (modal == answered_.data()) {
            if (deadline_.hasExpired()) {
                ADD_FAILURE() << "dialog left open: " << modal->windowTitle().toStdString();
                cancel(modal);
            }
            return;
        }
        answered_ = modal;
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << modal->windowTitle().toStdString();
            cancel(modal);
            return;
        }
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
    }

    static void cancel(QWidget* modal)
    {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    std::deque<Step> steps_;
    QDeadlineTimer deadline_;
    QPointer<QWidget> answered_;
    QTimer poll_;
};

ModalScript::Step choose(const QString& title, const fs::path& folder, QWidget* parent)
{
    return [=](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(chooser->windowTitle(), title);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(chooser->parentWidget(), parent);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        chooser->setDirectory(to_qstring(folder));
        // accept() is protected in QFileDialog; QDialog's is the public way in.
        static_cast<QDialog*>(chooser)->accept();
    };
}

// What the box's own label shows: the text as written, never read as markup.
void expect_shown_as_written(const QMessageBox& box, const QString& text)
{
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text);
    const bool plain = label->textFormat() == Qt::PlainText ||
                       (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    EXPECT_TRUE(plain) << "shown as markup: " << text.toStdString();
}

ModalScript::Step expect_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                             QWidget* parent)
{
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(box->icon(), icon);
        EXPECT_EQ(box->windowTitle(), title);
        EXPECT_EQ(box->text(), text);
        expect_shown_as_written(*box, text);
        EXPECT_EQ(box->parentWidget(), parent);
        // A box is never shown under the busy cursor.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        box->button(QMessageBox::Ok)->click();
    };
}

void run_until_finished(const ModalScript& script)
{
    QDeadlineTimer deadline(patience_ms);
    while (!script.finished() && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    EXPECT_TRUE(script.finished()) << "not every expected dialog came up";
}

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

    {
        ModalScript script({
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
        // Clicked from the event loop, as a person clicks, so the test's own
        // loop keeps running the script while the operation waits on its boxes.
        QTimer::singleShot(0, window.app_instance.encrypt_button, &QPushButton::click);
        run_until_finished(script);
    }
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
