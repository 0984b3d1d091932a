// What screen readers are told about the window, its icon, and the parts of Qt's own
// dialogs that keyboard and screen-reader users depend on: the choosers start
// in the home folder, and a box's text can be selected while Return still
// closes it.

#include "support/temp_folder.h"
#include "window/qt_dialogs.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QSize>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(interface, nullptr);
    return interface;
}

TEST(Accessibility, TheWindowAndItsSilentRowsHaveNames)
{
    TempFolder folder;
    save_picture(solid_picture({64, 64}, Qt::darkBlue), folder / "example.png");
    MainWindowUnderTest window(to_qstring(folder / "example.png"), nullptr);
    ImageEncryptDecryptApp& controls = window.app_instance;

    QAccessibleInterface* main_window = accessible(&window.app);
    ASSERT_NE(main_window, nullptr);
    EXPECT_EQ(main_window->role(), QAccessible::Window);
    EXPECT_EQ(main_window->text(QAccessible::Name), QStringLiteral("Quillfen"));

    struct Named {
        QWidget* widget;
        QString name;
    };
    for (const Named& row :
         {Named{controls.progress, QStringLiteral("Progress")},
          Named{window.badge_label, QStringLiteral("Quillfen logo: a folder with a padlock")}}) {
        QAccessibleInterface* interface = accessible(row.widget);
        ASSERT_NE(interface, nullptr);
        EXPECT_EQ(interface->text(QAccessible::Name), row.name)
            << row.widget->objectName().toStdString();
    }

    // The entry is labelled by "Password:", so it is read with it.
    QAccessibleInterface* entry = accessible(controls.password_entry);
    ASSERT_NE(entry, nullptr);
    bool labelled = false;
    for (const auto& [other, relation] : entry->relations(QAccessible::Label)) {
        labelled = labelled || other->object() == controls.password_label;
    }
    EXPECT_TRUE(labelled) << "the entry is not labelled by \"Password:\"";
    EXPECT_EQ(controls.password_label->buddy(), controls.password_entry);
}

// No operation moves the bar: a screen reader reads a bar without a value,
// not a value of -1 with actions to increase and decrease it.
TEST(Accessibility, TheProgressBarReadsAsABarWithNoValue)
{
    MainWindowUnderTest window(no_picture, nullptr);
    QAccessibleInterface* bar = accessible(window.app_instance.progress);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Progress"));
    EXPECT_EQ(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->text(QAccessible::Value), QString());
    if (QAccessibleActionInterface* actions = bar->actionInterface()) {
        const QStringList names = actions->actionNames();
        EXPECT_FALSE(names.contains(QAccessibleActionInterface::increaseAction()));
        EXPECT_FALSE(names.contains(QAccessibleActionInterface::decreaseAction()));
    }
}

// The icon is compiled in from the PNGs the build renders from quillfen.svg,
// one for each size a title bar or task switcher asks for: it is there even
// when no file is beside the program, so the badge stays example.png's one
// reader. The drawing stops short of the corners, which stay transparent.
TEST(WindowIcon, IsCompiledInFromTheDrawingAtEverySizeAndNeedsNoFile)
{
    MainWindowUnderTest window(no_picture, nullptr);
    const QIcon icon = window.app.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage made(
            QStringLiteral(QUILLFEN_ICON_THEME_DIR "/%1x%1/apps/" QUILLFEN_APP_ID ".png")
                .arg(size));
        ASSERT_EQ(made.size(), QSize(size, size));
        EXPECT_TRUE(icon.availableSizes().contains(made.size()));
        // Compared premultiplied, as a pixmap holds it: the edges' partly
        // transparent pixels would not survive the way back.
        const QImage shown =
            icon.pixmap(made.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown, made.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)}) {
            EXPECT_EQ(qAlpha(shown.pixel(corner)), 0) << "at " << corner.x() << "," << corner.y();
        }
    }
}

// Runs `answer` on the next modal dialog Qt shows, once it has the keyboard
// (or, so a dialog that never gets it cannot hang the test, after twenty
// seconds without), from the event loop that the dialog itself runs; rejects
// it if `answer` left it open.
void answer_next_modal(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer, patience = QDeadlineTimer(20'000)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() ||
            (QApplication::activeWindow() != modal && !patience.hasExpired())) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        answer(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
            ADD_FAILURE() << "the dialog was left open: " << modal->windowTitle().toStdString();
            dialog->reject();
        }
    });
    poll->start(10);
}

// Works in another folder for the test's length and goes back however it
// ends. The home folder itself cannot be moved everywhere (Windows takes it
// from the user's profile, not from the environment), so the test moves the
// working folder away from it instead.
class TemporaryWorkingFolder {
public:
    explicit TemporaryWorkingFolder(const fs::path& folder) : saved_(QDir::currentPath())
    {
        QDir::setCurrent(to_qstring(folder));
    }
    ~TemporaryWorkingFolder() { QDir::setCurrent(saved_); }
    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

private:
    QString saved_;
};

TEST(QtDialogsForKeyboardUsers, TheChooserStartsInTheHomeFolder)
{
    TempFolder elsewhere;
    const TemporaryWorkingFolder working_folder(elsewhere.path());
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    QWidget window;
    window.show();
    QtDialogs dialogs(&window);

    QString shown_folder;
    answer_next_modal([&shown_folder](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr) << "not a folder chooser";
        shown_folder = chooser->directory().absolutePath();
        chooser->reject();
    });
    EXPECT_EQ(dialogs.choose_folder("Select Folder to Encrypt", {}), std::nullopt);
    EXPECT_EQ(shown_folder, QDir(QDir::homePath()).absolutePath());
}

TEST(QtDialogsForKeyboardUsers, ABoxTextIsSelectableAndReturnStillClosesIt)
{
    QWidget window;
    window.show();
    QtDialogs dialogs(&window);

    bool closed_by_return = false;
    answer_next_modal([&closed_by_return](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "not a message box";
        const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->textInteractionFlags().testFlags(Qt::TextSelectableByMouse |
                                                           Qt::TextSelectableByKeyboard));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget()), box->defaultButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        closed_by_return = !box->isVisible();
    });
    dialogs.error("Error", "Error encrypting /home/someone/photo.jpg: Permission denied");
    EXPECT_TRUE(closed_by_return);
}

}  // namespace
}  // namespace quillfen::testing
