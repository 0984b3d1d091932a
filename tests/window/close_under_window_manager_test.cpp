// Another program's close, as `wmctrl -c` asks a real window manager for it:
// refused while a run goes on, carried out once the run and its closing box
// are done. Runs on X with openbox (ctest's WindowUnderOpenbox.*).

#include "modal_script.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

constexpr int patience_ms = 10'000;

// Counts the WM_DELETE_WINDOW messages the window manager sends one window:
// what a close asked for by another program arrives as, before Qt decides
// what to do with it.
class DeleteRequests : public QAbstractNativeEventFilter {
public:
    explicit DeleteRequests(WId window) : window_(static_cast<xcb_window_t>(window))
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11->connection();
        const auto atom = [connection](const char* name) {
            std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(
                    connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
                &std::free);
            return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        };
        protocols_ = atom("WM_PROTOCOLS");
        delete_window_ = atom("WM_DELETE_WINDOW");
        qApp->installNativeEventFilter(this);
    }
    ~DeleteRequests() override { qApp->removeNativeEventFilter(this); }

    int count() const { return count_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            if (client->window == window_ && client->type == protocols_ &&
                client->data.data32[0] == delete_window_) {
                ++count_;
            }
        }
        return false;
    }

private:
    xcb_window_t window_;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t delete_window_ = XCB_ATOM_NONE;
    int count_ = 0;
};

// Lets events in until `done` holds, for a few seconds at most.
bool wait_for(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(patience_ms);
    while (!done() && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    return done();
}

// Runs wmctrl with `arguments`; true when it succeeded.
bool wmctrl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("wmctrl"), arguments);
    return process.waitForFinished(patience_ms) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString window_id(const QWidget& window)
{
    return QStringLiteral("0x%1").arg(window.winId(), 0, 16);
}

// Whether the window manager lists the window among those it manages.
bool managed(const QWidget& window)
{
    QProcess process;
    process.start(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    if (!process.waitForFinished(patience_ms)) {
        return false;
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        bool ok = false;
        if (line.split(' ').value(0).toULongLong(&ok, 16) == window.winId() && ok) {
            return true;
        }
    }
    return false;
}

TEST(CloseUnderWindowManager, RefusedDuringARunAndCarriedOutAfterIt)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty()) {
        GTEST_SKIP() << "needs X, a window manager and wmctrl: ctest runs it as "
                        "WindowUnderOpenbox.CloseRefusedDuringARun";
    }
    // The window manager is started beside the test: the window is shown
    // once it is there.
    ASSERT_TRUE(wait_for([] { return wmctrl({QStringLiteral("-m")}); }))
        << "no window manager came up";
    TempFolder folder;
    const fs::path input = folder / "in";
    const fs::path output = folder / "out";
    fs::create_directories(input);
    fs::create_directories(output);
    write_bytes(input / "a.txt", "first file");

    MainWindowUnderTest window(no_picture, nullptr);
    QWidget* app = &window.app;
    ASSERT_TRUE(wait_for([&] { return managed(*app); }))
        << "the window manager never took the window";
    const DeleteRequests deletes(app->winId());
    const QStringList close_it = {QStringLiteral("-i"), QStringLiteral("-c"), window_id(*app)};
    window.app_instance.password_entry->setText(QStringLiteral("pw"));

    // Asked while the first chooser is open: the run has begun.
    const auto close_first = [&](ModalScript::Step step) {
        return [&, step](QWidget* modal) {
            EXPECT_TRUE(wmctrl(close_it));
            EXPECT_TRUE(wait_for([&] { return deletes.count() == 1; }))
                << "the window manager's close did not reach the program";
            step(modal);
        };
    };
    click_and_answer(window.app_instance.encrypt_button,
                     {close_first(choose("Select Folder to Encrypt", input, app)),
                      choose("Select Output Folder for Encrypted Files", output, app),
                      expect_box(QMessageBox::Information, "Success",
                                 "Encryption completed successfully.", app)});
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"a.txt.enc"});
    // Nothing of the refused close was kept for later.
    QTest::qWait(200);
    EXPECT_TRUE(app->isVisible()) << "the close asked for during the run was carried out";
    EXPECT_TRUE(managed(*app));

    // The same request once the run is over closes the window.
    EXPECT_TRUE(wmctrl(close_it));
    EXPECT_TRUE(wait_for([&] { return !app->isVisible(); }))
        << "the close asked for after the run was not carried out";
    EXPECT_EQ(deletes.count(), 2);
}

}  // namespace
}  // namespace quillfen::testing
