#pragma once
// The main window built by the program's own start-up (start_up.h), shown
// offscreen, with boxes and choosers going to whatever dialogs the test
// passes.

#include "start_up.h"
#include "support/scripted_dialogs.h"
#include "support/stdout_capture.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Lets failing comparisons of QStrings show their text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quillfen::testing {

// Standard output caught from before start-up begins; a base of
// MainWindowUnderTest so that it starts first.
struct StartUpCapture {
    StdoutCapture capture;
};

// The program's window (app, badge_label, label, app_instance), shown.
class MainWindowUnderTest : private StartUpCapture, public ProgramWindow {
public:
    // `dialogs` null: Qt's own dialogs, as in the program.
    MainWindowUnderTest(const QString& image_path, Dialogs* dialogs);

    // What start-up wrote to standard output.
    std::string start_up_output;
};

// For tests that are not about the badge.
inline const QString no_picture = QStringLiteral("no-such-picture.png");

// One row of the window as laid out: the widget and its paddings.
struct LaidOutRow {
    QWidget* widget;
    int padding_above;
    int padding_below;
};

// The window's rows from its layout, top to bottom. Fails the test when the
// layout holds anything but padding, row, padding, one row after the other.
std::vector<LaidOutRow> laid_out_rows(QWidget& window);

// Writes a picture file for the badge.
void save_picture(const QImage& picture, const std::filesystem::path& path);
QImage solid_picture(QSize size, QColor colour);

QString to_qstring(const std::filesystem::path& path);

// Lets a failing comparison of recorded boxes show them.
inline std::ostream& operator<<(std::ostream& out, const RecordedBox& box)
{
    const char* kinds[] = {"information", "warning", "error"};
    return out << kinds[static_cast<int>(box.kind)] << " \"" << box.title << "\": \"" << box.text
               << '"';
}

}  // namespace quillfen::testing
