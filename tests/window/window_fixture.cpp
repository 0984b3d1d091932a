#include "window_fixture.h"

#include <QLayout>
#include <QSpacerItem>
#include <QTest>

#include <gtest/gtest.h>

namespace quillfen::testing {

MainWindowUnderTest::MainWindowUnderTest(const QString& image_path, Dialogs* dialogs)
    : ProgramWindow(image_path, dialogs), start_up_output(capture.finish())
{
    app.show();
    // Twenty seconds bound only a window that is never shown.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&app, 20'000));
}

std::vector<LaidOutRow> laid_out_rows(QWidget& window)
{
    std::vector<LaidOutRow> rows;
    QLayout* layout = window.layout();
    if (layout == nullptr) {
        ADD_FAILURE() << "the window has no layout";
        return rows;
    }
    layout->activate();
    const int count = layout->count();
    if (count % 3 != 0) {
        ADD_FAILURE() << "the layout holds " << count << " items, not three per row";
        return rows;
    }
    // With six items, i is 0 then 3, giving two rows; a bad second triple returns just the first.
    for (int i = 0; i < count; i += 3) {
        QSpacerItem* above = layout->itemAt(i)->spacerItem();
        QWidget* widget = layout->itemAt(i + 1)->widget();
        QSpacerItem* below = layout->itemAt(i + 2)->spacerItem();
        if (above == nullptr || widget == nullptr || below == nullptr) {
            ADD_FAILURE() << "layout items " << i << " to " << i + 2
                          << " are not padding, row, padding";
            return rows;
        }
        rows.push_back({widget, above->sizeHint().height(), below->sizeHint().height()});
    }
    return rows;
}

void save_picture(const QImage& picture, const std::filesystem::path& path)
{
    // ASSERT leaves only this function; the caller continues.
    ASSERT_TRUE(picture.save(to_qstring(path), "PNG")) << path;
}

QImage solid_picture(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised until filled.
    picture.fill(colour);
    return picture;
}

QString to_qstring(const std::filesystem::path& path)
{
    // Not path.string(): on Windows that is the active code page, which holds
    // few of the names the tests use.
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                             static_cast<qsizetype>(text.size()));
}

}  // namespace quillfen::testing
