#include "modal_script.h"

#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillfen::testing {
namespace {

constexpr int patience_ms = 20'000;

// What the box's own label shows: the text as written, never read as markup.
void expect_shown_as_written(const QMessageBox& box, const QString& text)
{
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text);
    // Under AutoText the label picks its format from the text, so a name that looks like markup
    // passes only if the label is set to PlainText.
    const bool plain = label->textFormat() == Qt::PlainText ||
                       (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    EXPECT_TRUE(plain) << "shown as markup: " << text.toStdString();
}

// What a screen reader names the box's icon.
QString icon_name(const QMessageBox& box)
{
    auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (icon == nullptr) {
        ADD_FAILURE() << "the box has no icon";
        return {};
    }
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(icon);
    return access != nullptr ? access->text(QAccessible::Name) : QString();
}

QString expected_icon_name(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral("Information");
    case QMessageBox::Warning:
        return QStringLiteral("Warning");
    case QMessageBox::Critical:
        return QStringLiteral("Error");
    default:
        return {};
    }
}

}  // namespace

ModalScript::ModalScript(std::deque<Step> steps) : steps_(std::move(steps)), deadline_(patience_ms)
{
    // poll_ is declared last and so destroyed first, which ends the ticks before the members they
    // use are gone.
    QObject::connect(&poll_, &QTimer::timeout, [this] { answer_modal(); });
    poll_.start(10);
}

void ModalScript::answer_modal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return;
    }
    // answered_ turns null when its dialog is destroyed, so a new dialog at the same address still
    // counts as new. The deadline runs from the script's construction, not from when this dialog
    // appeared.
    if (modal == answered_.data()) {
        if (deadline_.hasExpired()) {
            ADD_FAILURE() << "dialog left open: " << modal->windowTitle().toStdString();
            cancel(modal);
        }
        return;
    }
    // Marked before the step runs: if a failed check leaves the dialog open, later ticks wait for
    // the deadline instead of spending the next step on it.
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

void ModalScript::cancel(QWidget* modal)
{
    // reject() also ends a message box that has no escape button, which would ignore a close
    // event.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

ModalScript::Step choose(const QString& title, const std::filesystem::path& folder, QWidget* parent,
                         const std::optional<QString>& opens_in)
{
    // Captures copies because the step runs after this call has returned; parent must still be
    // valid then.
    return [=](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(chooser->windowTitle(), title);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(chooser->parentWidget(), parent);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (opens_in) {
            EXPECT_EQ(chooser->directory().absolutePath(), QDir(*opens_in).absolutePath())
                << title.toStdString();
        }
        // Accepting with nothing picked inside the folder makes the folder itself the answer.
        chooser->setDirectory(to_qstring(folder));
        // accept() is protected in QFileDialog; QDialog's is the public way in.
        static_cast<QDialog*>(chooser)->accept();
    };
}

ModalScript::Step cancel_chooser(const QString& title, QWidget* parent)
{
    return [=](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(chooser->windowTitle(), title);
        EXPECT_EQ(chooser->parentWidget(), parent);
        chooser->reject();
    };
}

ModalScript::Step expect_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                             QWidget* parent)
{
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(box->icon(), icon);
        EXPECT_EQ(icon_name(*box), expected_icon_name(icon));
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
    // While the clicked handler blocks in a dialog, control stays inside qWait(), so only the
    // script's own deadline can end that dialog.
    while (!script.finished() && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    EXPECT_TRUE(script.finished()) << "not every expected dialog came up";
}

void click_and_answer(QWidget* button, std::deque<ModalScript::Step> steps)
{
    const ModalScript script(std::move(steps));
    auto* push_button = qobject_cast<QAbstractButton*>(button);
    ASSERT_NE(push_button, nullptr);
    // Queued, so it is delivered inside the wait below; an empty script would return before the
    // click happens.
    QTimer::singleShot(0, push_button, &QAbstractButton::click);
    run_until_finished(script);
}

}  // namespace quillfen::testing
