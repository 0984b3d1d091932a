// The window driven from the keyboard alone: Tab moves between the entry and
// the buttons, Return and Enter press the focused button, and the button with
// focus shows a ring that stands out from the black window and from its fill.

#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;
using Kind = RecordedBox::Kind;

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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

using ButtonOf = QPushButton* ImageEncryptDecryptApp::*;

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
