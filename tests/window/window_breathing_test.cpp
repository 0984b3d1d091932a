// A long run inside one click: the window repaints while it works, and what
// reaches it meanwhile without being user input (a queued call, a press from
// an accessibility tool, a close) starts no second run and does not close the
// window under the first.

#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window/qt_dialogs.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// A few batches' worth: the run pauses between files and between groups of
// keys, and the window breathes at each of those pauses.
constexpr std::size_t file_count = 40;

// Choosers and boxes from a script; breathing as the program's own dialogs
// do, but at every pause of the run rather than once an interval has passed,
// so what a test does at a breath happens mid-run however fast the machine.
class ScriptedBreathingDialogs : public QtDialogs {
public:
    explicit ScriptedBreathingDialogs(std::vector<std::optional<fs::path>> answers)
        : QtDialogs(nullptr), script(std::move(answers))
    {
        set_breathing_interval(std::chrono::steady_clock::duration::zero());
    }

    // One more breath of the program's own, for a test that holds the run.
    void breathe_again() { QtDialogs::breathe(); }

    std::optional<fs::path> choose_folder(std::string_view title, const fs::path& start) override
    {
        return script.choose_folder(title, start);
    }
    void information(std::string_view title, std::string_view text) override
    {
        at_box();
        script.information(title, text);
    }
    void warning(std::string_view title, std::string_view text) override
    {
        script.warning(title, text);
    }
    void error(std::string_view title, std::string_view text) override
    {
        script.error(title, text);
    }

    ScriptedDialogs script;
    // Runs just before each breath, and as the closing box comes up.
    std::function<void()> at_breath = [] {};
    std::function<void()> at_box = [] {};

protected:
    void breathe() override
    {
        at_breath();
        QtDialogs::breathe();
    }
};

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

class LongRun : public ::testing::Test {
protected:
    LongRun()
    {
        fs::create_directories(input);
        fs::create_directories(output);
        for (std::size_t i = 0; i < file_count; ++i) {
            write_bytes(input / ("file" + std::to_string(i)),
                        pattern_bytes(1000, static_cast<unsigned>(i)));
        }
        window.app_instance.password_entry->setText(QStringLiteral("pw"));
        QTest::qWait(20);
    }

    std::size_t outputs_so_far() const { return folder_names(output).size(); }

    TempFolder folder;
    const fs::path input = folder / "input";
    const fs::path output = folder / "output";
    ScriptedBreathingDialogs dialogs{{input, output}};
    MainWindowUnderTest window{no_picture, &dialogs};
};

const RecordedBox encryption_success{RecordedBox::Kind::information, "Success",
                                     "Encryption completed successfully."};

// The window asks to be repainted at every breath (as it does once a chooser
// has left it); each request is painted by the next breath at the latest,
// also while files are still being written.
TEST_F(LongRun, TheWindowRepaintsRightAfterTheChooserAndWhileFilesAreWritten)
{
    PaintCounter counter;
    window.app.installEventFilter(&counter);
    struct Breath {
        std::size_t outputs;
        int paints;
    };
    std::vector<Breath> breaths;
    dialogs.at_breath = [&] {
        breaths.push_back({outputs_so_far(), counter.paints});
        window.app.update();
    };

    QTest::mouseClick(window.app_instance.encrypt_button, Qt::LeftButton);
    const int paints_after_run = counter.paints;

    EXPECT_EQ(dialogs.script.boxes, std::vector<RecordedBox>{encryption_success});
    ASSERT_GE(breaths.size(), 3u) << "the window never got to breathe during the run";
    EXPECT_EQ(breaths.front().outputs, 0u) << "the first breath comes before any file";
    bool mid_run = false;
    for (std::size_t i = 1; i < breaths.size(); ++i) {
        EXPECT_GT(breaths[i].paints, breaths[i - 1].paints) << "breath " << i;
        mid_run |= breaths[i].outputs > 0 && breaths[i].outputs < file_count;
    }
    EXPECT_TRUE(mid_run) << "no breath came while files were still being written";
    EXPECT_GT(paints_after_run, breaths.back().paints);
}

// What a person sees and a screen reader hears of the window and its two
// buttons: at a breath mid-run and as the closing box comes up, the buttons
// are inactive and say so and the window is busy; once the box has gone,
// everything is as it was, the keyboard back on the button that was pressed.
struct RunState {
    bool encrypt_enabled;
    bool decrypt_enabled;
    bool encrypt_reported_disabled;
    bool decrypt_reported_disabled;
    bool window_busy;
    bool operator==(const RunState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RunState& state)
{
    return out << "buttons enabled " << state.encrypt_enabled << state.decrypt_enabled
               << ", reported disabled " << state.encrypt_reported_disabled
               << state.decrypt_reported_disabled << ", window busy " << state.window_busy;
}

QAccessible::State accessible_state(QObject* object)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(access, nullptr);
    return access != nullptr ? access->state() : QAccessible::State();
}

RunState state_of(MainWindowUnderTest& window)
{
    ImageEncryptDecryptApp& controls = window.app_instance;
    return {controls.encrypt_button->isEnabled(), controls.decrypt_button->isEnabled(),
            bool(accessible_state(controls.encrypt_button).disabled),
            bool(accessible_state(controls.decrypt_button).disabled),
            bool(accessible_state(&window.app).busy)};
}

TEST_F(LongRun, ButtonsAreInactiveAndTheWindowBusyUntilTheClosingBoxHasGone)
{
    const RunState at_rest{true, true, false, false, false};
    const RunState running{false, false, true, true, true};
    ASSERT_EQ(state_of(window), at_rest);
    QPushButton* const pressed = window.app_instance.encrypt_button;
    pressed->setFocus();
    std::vector<RunState> mid_run;
    dialogs.at_breath = [&] {
        if (outputs_so_far() > 0 && mid_run.empty()) {
            mid_run.push_back(state_of(window));
        }
    };
    std::vector<RunState> at_box;
    dialogs.at_box = [&] { at_box.push_back(state_of(window)); };

    QTest::keyClick(pressed, Qt::Key_Space);

    EXPECT_EQ(dialogs.script.boxes, std::vector<RecordedBox>{encryption_success});
    EXPECT_EQ(mid_run, std::vector<RunState>{running});
    EXPECT_EQ(at_box, std::vector<RunState>{running});
    EXPECT_EQ(state_of(window), at_rest);
    EXPECT_EQ(window.app.focusWidget(), pressed);
}

// Posted at a breath while files are still being written: a queued click on
// each button, an accessibility press (an animated click, delivered by a
// timer) and a queued close. The run is held at that breath until all of it
// has been delivered. None takes effect while the run goes on; the run ends
// as it would have; the window stays open, and no second run follows.
TEST_F(LongRun, EventsMidRunStartNoSecondRunAndTheCloseIsRefused)
{
    ImageEncryptDecryptApp& controls = window.app_instance;
    QAccessibleInterface* decrypt_access =
        QAccessible::queryAccessibleInterface(controls.decrypt_button);
    ASSERT_NE(decrypt_access, nullptr);
    ASSERT_NE(decrypt_access->actionInterface(), nullptr);

    bool poked = false;
    bool delivered = false;
    std::size_t outputs_when_delivered = 0;
    struct Seen {
        bool visible;
        std::size_t choosers;
    };
    std::vector<Seen> after_poke;
    const auto look = [&] {
        after_poke.push_back({window.app.isVisible(), dialogs.script.chooser_titles.size()});
    };
    dialogs.at_breath = [&] {
        if (poked) {
            look();
            return;
        }
        if (outputs_so_far() == 0) {
            return;
        }
        poked = true;
        QMetaObject::invokeMethod(controls.encrypt_button, &QPushButton::click,
                                  Qt::QueuedConnection);
        QMetaObject::invokeMethod(controls.decrypt_button, &QPushButton::click,
                                  Qt::QueuedConnection);
        decrypt_access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QMetaObject::invokeMethod(&window.app, &QWidget::close, Qt::QueuedConnection);
        // Queued calls arrive in the order they were posted, so the last one
        // marks the others delivered; an animated click holds its button down
        // until its timer has fired and clicked it (a press on an inactive
        // button is refused at once).
        bool last_arrived = false;
        QMetaObject::invokeMethod(
            &window.app, [&] { last_arrived = true; }, Qt::QueuedConnection);
        const QDeadlineTimer patience(20'000);
        while (!(last_arrived && !controls.decrypt_button->isDown()) && !patience.hasExpired()) {
            dialogs.breathe_again();
        }
        delivered = last_arrived && !controls.decrypt_button->isDown();
        outputs_when_delivered = outputs_so_far();
        look();
    };

    QTest::mouseClick(controls.encrypt_button, Qt::LeftButton);

    ASSERT_TRUE(poked);
    ASSERT_TRUE(delivered) << "what was posted at the breath never arrived";
    EXPECT_LT(outputs_when_delivered, file_count) << "delivered only after the run";
    for (const Seen& seen : after_poke) {
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(seen.choosers, 2u);
    }
    EXPECT_EQ(outputs_so_far(), file_count);
    EXPECT_EQ(dialogs.script.boxes, std::vector<RecordedBox>{encryption_success});
    EXPECT_TRUE(window.app.isVisible()) << "the close asked for mid-run is refused";

    // Nothing of it was kept for later.
    QTest::qWait(300);
    EXPECT_EQ(dialogs.script.chooser_titles.size(), 2u);
}

}  // namespace
}  // namespace quillfen::testing
