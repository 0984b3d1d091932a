// The main window as start-up builds it: title, size, background, the rows in
// order with their texts, fonts, widths and paddings, the masked entry, and
// row 1 with and without its picture.

#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace quillfen::testing {
namespace {

const QColor picture_colour(200, 40, 40);
const QColor badge_background(0x28, 0x24, 0x24);

// Types the text key by key. QTest::keyClicks knows only ASCII keys, so each
// character goes as the text of a key event, as an input method sends it.
void type_into(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

enum class Picture { good, missing, not_a_picture };

struct PictureCase {
    const char* name;
    Picture picture;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const PictureCase& param, std::ostream* out)
{
    *out << param.name;
}

class WindowTest : public ::testing::Test {
protected:
    void build(Picture picture)
    {
        picture_ = picture;
        const auto path = folder / "example.png";
        if (picture == Picture::good) {
            save_picture(solid_picture({256, 256}, picture_colour), path);
        } else if (picture == Picture::not_a_picture) {
            write_bytes(path, "GIF89a but not really");
        }
        window = std::make_unique<MainWindowUnderTest>(to_qstring(path), &dialogs);
    }

    bool has_picture() const { return picture_ == Picture::good; }

    TempFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindowUnderTest> window;

private:
    Picture picture_ = Picture::good;
};

// Rows and badge are checked with and without a usable picture: only row 1
// may differ.
class MainWindow : public WindowTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    void SetUp() override { build(GetParam().picture); }
};

class MainWindowWithBadge : public WindowTest {
protected:
    void SetUp() override { build(Picture::good); }
};

TEST_F(MainWindowWithBadge, HasItsTitleSizeAndBlackBackground)
{
    QWidget& app = window->app;
    EXPECT_EQ(app.windowTitle(), "Quillfen");
    EXPECT_EQ(app.size(), QSize(500, 550));
    const QImage shown = app.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(3, 546)), QColor(Qt::black));
    EXPECT_EQ(QColor(shown.pixel(496, 3)), QColor(Qt::black));
}

// What a row should be; an empty family or text means "not a text row".
struct ExpectedRow {
    QString text;
    QString font_family;
    int point_size;
    int fixed_width;  // 0: its natural width
    int padding;
};

TEST_P(MainWindow, StacksTheRowsInOrderCentredAtTheirWidthsWithTheirPaddings)
{
    const ImageEncryptDecryptApp& controls = window->app_instance;
    const std::vector<LaidOutRow> rows = laid_out_rows(window->app);
    ASSERT_EQ(rows.size(), 7u);

    const QWidget* expected_widgets[] = {
        window->badge_label,     window->label,     controls.password_label,
        controls.password_entry, controls.progress, controls.encrypt_button,
        controls.decrypt_button,
    };
    const QString badge_text = has_picture() ? QString() : QStringLiteral("Image not found");
    const ExpectedRow expected[] = {
        {badge_text, {}, 0, has_picture() ? 120 : 0, 20},
        {"Quillfen", "Arial", 24, 0, 10},
        {"Password:", "Arial", 14, 0, 10},
        {{}, {}, 0, 250, 10},
        {{}, {}, 0, 300, 20},
        {"Encrypt Folder", {}, 0, 0, 10},
        {"Decrypt Folder", {}, 0, 0, 10},
    };

    int bottom_of_previous = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const LaidOutRow& row = rows[i];
        const QRect place = row.widget->geometry();
        EXPECT_EQ(row.widget, expected_widgets[i]);
        EXPECT_EQ(row.padding_above, expected[i].padding);
        EXPECT_EQ(row.padding_below, expected[i].padding);
        EXPECT_EQ(place.top(), bottom_of_previous + expected[i].padding);
        bottom_of_previous = place.top() + place.height() + expected[i].padding;

        // Centred at its natural (or fixed) width, and nothing stretched.
        const int width =
            expected[i].fixed_width ? expected[i].fixed_width : row.widget->sizeHint().width();
        EXPECT_EQ(place.width(), width);
        EXPECT_LE(std::abs(place.left() * 2 + place.width() - 500), 1) << place.left();
        EXPECT_EQ(place.height(), row.widget->sizeHint().height());

        if (auto* text_label = qobject_cast<const QLabel*>(row.widget)) {
            EXPECT_EQ(text_label->text(), expected[i].text);
        } else if (auto* button = qobject_cast<const QPushButton*>(row.widget)) {
            EXPECT_EQ(button->text(), expected[i].text);
        }
        if (!expected[i].font_family.isEmpty()) {
            EXPECT_EQ(row.widget->font().family(), expected[i].font_family);
            EXPECT_EQ(row.widget->font().pointSize(), expected[i].point_size);
            EXPECT_EQ(row.widget->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
    }
    // The rows keep to the top; the spare height stays below the last one.
    EXPECT_LT(bottom_of_previous, 550);
}

TEST_P(MainWindow, ShowsTheBadgeOrElseThePlaceholderAndOnlyOneOfThem)
{
    QWidget& app = window->app;
    auto* img_label = app.findChild<QLabel*>("img_label");
    auto* placeholder_label = app.findChild<QLabel*>("placeholder_label");
    const std::string& output = window->start_up_output;

    if (has_picture()) {
        ASSERT_NE(img_label, nullptr);
        EXPECT_EQ(placeholder_label, nullptr);
        EXPECT_EQ(img_label->text(), QString());
        EXPECT_EQ(img_label->pixmap().size(), QSize(120, 120));
        EXPECT_EQ(output, "");
        // The label's background shows where the badge is transparent.
        const QImage shown = img_label->grab().toImage();
        EXPECT_EQ(QColor(shown.pixel(1, 1)), badge_background);
        EXPECT_EQ(QColor(shown.pixel(118, 118)), badge_background);
        EXPECT_EQ(QColor(shown.pixel(60, 60)), picture_colour);
    } else {
        EXPECT_EQ(img_label, nullptr);
        ASSERT_NE(placeholder_label, nullptr);
        EXPECT_EQ(placeholder_label->text(), "Image not found");
        EXPECT_EQ(placeholder_label->palette().color(QPalette::WindowText), QColor(Qt::white));
        const QImage shown = placeholder_label->grab().toImage();
        EXPECT_EQ(QColor(shown.pixel(1, 1)), badge_background);
        EXPECT_EQ(output.rfind("Error loading image: ", 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
    // Start-up asks nothing and shows no box over the picture.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowWithBadge, MasksThePasswordAndShowsTheHintOnlyWhileEmpty)
{
    QLineEdit* entry = window->app_instance.password_entry;
    EXPECT_EQ(entry->accessibleName(), "Password");
    EXPECT_EQ(entry->placeholderText(), "Enter password");
    EXPECT_EQ(entry->text(), QString());
    EXPECT_EQ(entry->displayText(), QString());

    const QString typed = QStringLiteral(" pässwort 42 ");
    type_into(entry, typed);
    EXPECT_EQ(entry->text(), typed);
    EXPECT_EQ(entry->displayText(), QString(typed.size(), u'*'));
}

INSTANTIATE_TEST_SUITE_P(Badge, MainWindow,
                         ::testing::Values(PictureCase{"with_picture", Picture::good},
                                           PictureCase{"picture_missing", Picture::missing},
                                           PictureCase{"not_a_picture", Picture::not_a_picture}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillfen::testing
