#include "window/qt_dialogs.h"

#include "window/chooser_path.h"
#include "window/chooser_start.h"
#include "window/chooser_traces.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QString>

namespace quillfen {
namespace {

// The core's titles and texts are UTF-8.
QString from_utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The override cursor is application-wide: left on, a modal dialog would show
// the busy cursor as if it could not be used. Lifts it for the dialog's
// lifetime and puts it back afterwards.
class NormalCursorDuringDialog {
public:
    explicit NormalCursorDuringDialog(bool busy) : busy_(busy)
    {
        if (busy_) {
            QApplication::restoreOverrideCursor();
        }
    }
    ~NormalCursorDuringDialog()
    {
        if (busy_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    NormalCursorDuringDialog(const NormalCursorDuringDialog&) = delete;
    NormalCursorDuringDialog& operator=(const NormalCursorDuringDialog&) = delete;

private:
    bool busy_;
};

// What a screen reader calls each box's icon, which Qt leaves unnamed.
constexpr QStringView information_icon_name = u"Information";
constexpr QStringView warning_icon_name = u"Warning";
constexpr QStringView error_icon_name = u"Error";

// Texts name files, and a file's name may look like markup: shown as plain
// text, "<b>draft.txt" reads as itself instead of a bold "draft.txt".
void show_box(QWidget* parent, QMessageBox::Icon icon, QStringView icon_name,
              std::string_view title, std::string_view text)
{
    QMessageBox box(icon, from_utf8(title), from_utf8(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // The label that shows the icon, by the name Qt gives it.
    if (auto* icon_label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
        icon_label->setAccessibleName(icon_name.toString());
    }
    // As the static box functions do: Return closes the box through its button.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

QtDialogs::QtDialogs(QWidget* window) : window_(window) {}

QtDialogs::~QtDialogs()
{
    set_busy(false);
}

std::optional<std::filesystem::path> QtDialogs::choose_folder(
    std::string_view title, const std::filesystem::path& start_folder)
{
    const NormalCursorDuringDialog normal_cursor(busy_);
    // Made before the chooser and gone after it: the chooser saves its state
    // as it is destroyed, inside the call.
    const ChooserLeavesNoTrace no_trace;
    // Qt's own chooser, whatever the desktop offers: the desktop's choosers
    // keep what they were used for (GTK's lists every chosen folder in
    // recently-used.xbel, which GNOME shows as "Recent"; Windows' its
    // recent-folder lists in the registry), on a schedule of their own and
    // out of the program's reach. Qt's keeps its history in Qt's shared
    // settings only, which no_trace puts back. Its accept button reads
    // "Choose", in the user's language.
    QFileDialog chooser(window_, from_utf8(title), chooser_start_text(start_folder));
    // Before the mode: a mode set while a desktop's chooser is still in view
    // leaves Qt's own showing the files' filter in place of "Directories".
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (chooser.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QString folder = chooser.selectedFiles().value(0);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return path_from_chooser_text(folder);
}

void QtDialogs::information(std::string_view title, std::string_view text)
{
    const NormalCursorDuringDialog normal_cursor(busy_);
    show_box(window_, QMessageBox::Information, information_icon_name, title, text);
}

void QtDialogs::warning(std::string_view title, std::string_view text)
{
    const NormalCursorDuringDialog normal_cursor(busy_);
    show_box(window_, QMessageBox::Warning, warning_icon_name, title, text);
}

void QtDialogs::error(std::string_view title, std::string_view text)
{
    const NormalCursorDuringDialog normal_cursor(busy_);
    show_box(window_, QMessageBox::Critical, error_icon_name, title, text);
}

void QtDialogs::set_busy(bool busy)
{
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// Keys, clicks and the system's close request are user input and wait for
// the run to end; repaints, timers and queued calls are delivered now.
void QtDialogs::breathe()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quillfen
