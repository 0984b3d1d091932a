// The window driven from the keyboard alone: Tab moves between the entry and
// the buttons, Return and Enter press the focused button, Alt+E and Alt+D
// press the buttons, and the button with focus shows a ring that stands out
// from the black window and from its fill. No key held with Alt or Ctrl types
// into the password, AltGr's characters aside.

#include "cipher/file_cipher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;
using Kind = RecordedBox::Kind;

using ButtonOf = QPushButton* ImageEncryptDecryptApp::*;

// A keyboard user's keys go wherever focus is.
void press(Qt::Key key)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "nothing has keyboard focus";
    QTest::keyClick(focused, key);
}

void activate(QWidget& window)
{
    window.activateWindow();
    // Twenty seconds bound only a window that never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 20'000));
}

TEST(Keyboard, EncryptsAndDecryptsATreeWithoutTheMouse)
{
    // A letter at the top and a scan one folder down; each run writes into a
    // folder of its own.
    TempFolder folder;
    const fs::path input = folder / "input";
    const fs::path letter = input / "letter.txt";
    const fs::path scan = input / "sub" / "scan.pdf";
    fs::create_directories(scan.parent_path());
    write_bytes(letter, "Dear reader,\n");
    write_bytes(scan, pattern_bytes(40'000, 7));
    const fs::path encrypted = folder / "encrypted";
    const fs::path decrypted = folder / "decrypted";
    for (const fs::path& output : {encrypted, decrypted}) {
        fs::create_directory(output);
    }
    ScriptedDialogs dialogs({input, encrypted, encrypted, decrypted});
    MainWindowUnderTest window(no_picture, &dialogs);
    ImageEncryptDecryptApp& controls = window.app_instance;
    activate(window.app);

    // The entry is the first stop of the window's focus chain.
    ASSERT_EQ(QApplication::focusWidget(), controls.password_entry);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("keyboard only"));
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), controls.encrypt_button);
    press(Qt::Key_Return);
    EXPECT_EQ(folder_names(encrypted),
              (std::vector<std::string>{"letter.txt.enc", "scan.pdf.enc"}));

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), controls.decrypt_button);
    press(Qt::Key_Enter);  // the keypad's Enter
    for (const fs::path& original : {letter, scan}) {
        EXPECT_EQ(read_bytes(decrypted / original.filename()), read_bytes(original)) << original;
    }

    EXPECT_EQ(dialogs.boxes,
              (std::vector<RecordedBox>{
                  {Kind::information, "Success", "Encryption completed successfully."},
                  {Kind::information, "Success", "Decryption completed successfully."}}));
    // Tab goes round to the entry again, past the labels and the progress bar.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), controls.password_entry);
}

// A key as the platform reports it: the key, what is held, the text it types.
struct KeyStroke {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers held;
    QString text;
};

void strike(QWidget* widget, const KeyStroke& stroke)
{
    QTest::sendKeyEvent(QTest::Click, widget, stroke.key, stroke.text, stroke.held);
}

// Lets the event loop run until `done` holds; the twenty seconds only bound
// a wait for something that never comes, however loaded the machine.
bool wait_for(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 20'000);
}

// The password selected, as Tab into the entry leaves it: a key that typed
// its character would replace the whole password without a word.
TEST(Keyboard, AltCtrlOrTheSystemKeyWithALetterTypeNothingIntoThePassword)
{
    ScriptedDialogs dialogs;
    MainWindowUnderTest window(no_picture, &dialogs);
    QLineEdit* entry = window.app_instance.password_entry;
    activate(window.app);
    for (const KeyStroke& stroke : {
             KeyStroke{"Alt+X", Qt::Key_X, Qt::AltModifier, "x"},
             KeyStroke{"Alt+Shift+X", Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, "X"},
             KeyStroke{"Alt+1", Qt::Key_1, Qt::AltModifier, "1"},
             KeyStroke{"Ctrl+B", Qt::Key_B, Qt::ControlModifier, "b"},
             KeyStroke{"Ctrl+Shift+B", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, "B"},
             KeyStroke{"Meta+K", Qt::Key_K, Qt::MetaModifier, "k"},
         }) {
        entry->setText(QStringLiteral("secret"));
        entry->setFocus();
        entry->selectAll();
        strike(entry, stroke);
        EXPECT_EQ(entry->text(), QStringLiteral("secret")) << stroke.name;
    }
    EXPECT_TRUE(dialogs.chooser_titles.empty());

    // The entry's own commands still work: Ctrl+A selects, then a plain key
    // replaces the selection.
    entry->deselect();
    strike(entry, {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "a"});
    EXPECT_EQ(entry->selectedText(), QStringLiteral("secret"));
    strike(entry, {"n", Qt::Key_N, Qt::NoModifier, "n"});
    EXPECT_EQ(entry->text(), QStringLiteral("n"));
}

// Alt+E and Alt+D press the buttons from anywhere in the window, the entry
// included, while their texts and the names screen readers give them stay as
// they were; screen readers announce the keys with the press.
TEST(Keyboard, AltEAndAltDPressTheButtonsAndLeaveThePasswordAlone)
{
    struct Mnemonic {
        const char* name;
        ButtonOf button;
        KeyStroke stroke;
        QString text;
        std::string first_chooser;
    };
    for (const Mnemonic& mnemonic : {
             Mnemonic{"encrypt",
                      &ImageEncryptDecryptApp::encrypt_button,
                      {"Alt+E", Qt::Key_E, Qt::AltModifier, "e"},
                      "Encrypt Folder",
                      "Select Folder to Encrypt"},
             Mnemonic{"decrypt",
                      &ImageEncryptDecryptApp::decrypt_button,
                      {"Alt+D", Qt::Key_D, Qt::AltModifier, "d"},
                      "Decrypt Folder",
                      "Select Folder to Decrypt"},
         }) {
        ScriptedDialogs dialogs;
        MainWindowUnderTest window(no_picture, &dialogs);
        QLineEdit* entry = window.app_instance.password_entry;
        QPushButton* button = window.app_instance.*mnemonic.button;
        activate(window.app);
        entry->setText(QStringLiteral("secret"));
        entry->selectAll();
        ASSERT_EQ(QApplication::focusWidget(), entry);

        strike(entry, mnemonic.stroke);
        EXPECT_TRUE(wait_for([&] { return !dialogs.chooser_titles.empty(); })) << mnemonic.name;
        EXPECT_EQ(dialogs.chooser_titles, std::vector<std::string>{mnemonic.first_chooser});
        EXPECT_EQ(entry->text(), QStringLiteral("secret")) << mnemonic.name;

        EXPECT_EQ(button->text(), mnemonic.text);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->text(QAccessible::Name), mnemonic.text);
        ASSERT_NE(access->actionInterface(), nullptr);
        EXPECT_EQ(access->actionInterface()->keyBindingsForAction(
                      QAccessibleActionInterface::pressAction()),
                  QStringList{QString::fromLatin1(mnemonic.stroke.name)});
    }
}

// AltGr types characters: Windows reports it as Ctrl+Alt, X11 as a modifier
// of its own or as none. A password typed so on German and Polish layouts
// is the password the files are encrypted under, and Ctrl+Alt+E (AltGr+E,
// "€") is no Alt+E.
TEST(Keyboard, AltGrCharactersOfGermanAndPolishLayoutsTypeIntoThePassword)
{
    TempFolder folder;
    const fs::path input = folder / "input";
    const fs::path output = folder / "output";
    fs::create_directories(input);
    fs::create_directories(output);
    write_bytes(input / "list.txt", "milk, eggs");
    ScriptedDialogs dialogs({input, output});
    MainWindowUnderTest window(no_picture, &dialogs);
    QLineEdit* entry = window.app_instance.password_entry;
    activate(window.app);
    ASSERT_EQ(QApplication::focusWidget(), entry);

    const Qt::KeyboardModifiers windows_alt_gr = Qt::ControlModifier | Qt::AltModifier;
    for (const KeyStroke& stroke : {
             KeyStroke{"p", Qt::Key_P, Qt::NoModifier, "p"},
             KeyStroke{"German AltGr+Q on Windows", Qt::Key_Q, windows_alt_gr, "@"},
             KeyStroke{"German AltGr+E on Windows", Qt::Key_E, windows_alt_gr, QStringLiteral("€")},
             KeyStroke{"Polish AltGr+L on Windows", Qt::Key_L, windows_alt_gr, QStringLiteral("ł")},
             KeyStroke{"Polish AltGr+L on X11, as a group switch", Qt::Key_L,
                       Qt::GroupSwitchModifier, QStringLiteral("ł")},
             KeyStroke{"German AltGr+Q on X11, as no modifier", Qt::Key_At, Qt::NoModifier, "@"},
         }) {
        strike(entry, stroke);
    }
    const QString typed = QStringLiteral("p@€łł@");
    EXPECT_EQ(entry->text(), typed);
    QTest::qWait(200);
    EXPECT_TRUE(dialogs.chooser_titles.empty()) << "a character started a run";

    QTest::mouseClick(window.app_instance.encrypt_button, Qt::LeftButton);
    ASSERT_EQ(folder_names(output), std::vector<std::string>{"list.txt.enc"});
    TempFolder check;
    ScriptedDialogs quiet;
    EXPECT_EQ(decrypt_file(output / "list.txt.enc", typed.toStdString(), check.path(), quiet),
              FileOutcome::written);
    EXPECT_EQ(read_bytes(check / "list.txt"), "milk, eggs");
}

// WCAG's contrast ratio of two colours, from their relative luminances.
double relative_luminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct FocusCase {
    const char* name;
    ButtonOf button;
    int tabs_from_entry;
};

void PrintTo(const FocusCase& param, std::ostream* out)
{
    *out << param.name;
}

class FocusRing : public ::testing::TestWithParam<FocusCase> {};

// The button as the window shows it, background and all.
QImage shot_of(MainWindowUnderTest& window, QWidget* button)
{
    const QRect around = button->geometry().adjusted(-4, -4, 4, 4);
    return window.app.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_P(FocusRing, ShowsOnTheFocusedButtonAgainstWindowAndFill)
{
    const FocusCase& focus = GetParam();
    ScriptedDialogs dialogs;
    MainWindowUnderTest window(no_picture, &dialogs);
    QPushButton* const button = window.app_instance.*focus.button;
    activate(window.app);
    ASSERT_EQ(QApplication::focusWidget(), window.app_instance.password_entry);
    const QImage without_focus = shot_of(window, button);
    const QSize size_without_focus = button->size();

    for (int i = 0; i < focus.tabs_from_entry; ++i) {
        press(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), button);
    const QImage with_focus = shot_of(window, button);

    EXPECT_NE(with_focus, without_focus) << "focus does not change the button's pixels";
    EXPECT_EQ(button->size(), size_without_focus);
    // Along the middle of the left edge, from outside in: the window, the
    // ring, then the fill. The shot starts 4 pixels left of the button.
    const int middle = with_focus.height() / 2;
    const QColor window_colour = with_focus.pixelColor(1, middle);
    const QColor ring = with_focus.pixelColor(4, middle);
    const QColor fill = with_focus.pixelColor(4 + 10, middle);
    EXPECT_EQ(window_colour, QColor(Qt::black));
    EXPECT_EQ(fill, without_focus.pixelColor(4 + 10, middle)) << "the fill itself is unchanged";
    EXPECT_GE(contrast(ring, window_colour), 3.0) << ring.name().toStdString();
    EXPECT_GE(contrast(ring, fill), 3.0)
        << ring.name().toStdString() << " on " << fill.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, FocusRing,
    ::testing::Values(FocusCase{"encrypt", &ImageEncryptDecryptApp::encrypt_button, 1},
                      FocusCase{"decrypt", &ImageEncryptDecryptApp::decrypt_button, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillfen::testing
