// A folder run through the real window, offscreen, against the same run
// without it: what the window adds (its breaths, the busy cursor, whatever
// its platform plugs in). The window's dialogs are the program's own, with
// the choosers answered and the boxes recorded instead of shown. Each sample
// times both on the same files, in alternating order.
//
//   quillfen_window_bench [--folder=PATH] [--files=N] [--file_kib=N] [--samples=N]

#include "bench/bench_support.h"

#include "folders/folder_operation.h"
#include "start_up.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window/qt_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillfen;

// Both ways of running get this same password, so the key work weighs equally on the two times.
constexpr const char* password = "correct horse battery staple";

// The program's dialogs, breathing and busy cursor included, but with the
// choosers and boxes scripted.
class WindowDialogs : public QtDialogs {
public:
    explicit WindowDialogs(QWidget* window) : QtDialogs(window) {}

    std::optional<fs::path> choose_folder(std::string_view title,
                                          const fs::path& start_folder) override
    {
        return script->choose_folder(title, start_folder);
    }
    void information(std::string_view title, std::string_view text) override
    {
        script->information(title, text);
    }
    void warning(std::string_view title, std::string_view text) override
    {
        script->warning(title, text);
    }
    void error(std::string_view title, std::string_view text) override
    {
        script->error(title, text);
    }

    // Not owned. The forwarding methods above follow it without a null check, so it has to point
    // at a live script before anything can raise a dialog; main sets it just before each click.
    testing::ScriptedDialogs* script = nullptr;
    // What the window's breaths took, over all runs through it.
    std::size_t breaths = 0;
    double breathing_seconds = 0;

protected:
    // Runs the real breath between starting and reading the stopwatch, so the sum holds time spent
    // inside breaths and not the file work between them.
    void breathe() override
    {
        const bench::Stopwatch watch;
        QtDialogs::breathe();
        breathing_seconds += watch.seconds();
        ++breaths;
    }
};

// A run counts as good when it ended in exactly one box and that box is an information one. The
// size test comes first, which keeps front() from being called on an empty list.
bool succeeded(const testing::ScriptedDialogs& dialogs)
{
    return dialogs.boxes.size() == 1 &&
           dialogs.boxes.front().kind == testing::RecordedBox::Kind::information;
}

// Takes its own copy, so sorting leaves the caller's samples in the order they were taken. Needs
// at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // With five values this is the one at index 2; with four it is the mean of those at indexes 1
    // and 2.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// `name` includes the equals sign: for "--files=200" the first eight characters are compared and
// "200" is parsed. The first match wins, and text that is not a number gives 0, not the fallback.
std::size_t number_flag(int argc, char** argv, std::string_view name, std::size_t fallback)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, name.size()) == name) {
            return std::strtoul(argv[i] + name.size(), nullptr, 10);
        }
    }
    return fallback;
}

// Without the flag the files go to /dev/shm where it exists. On Linux that is held in memory,
// which keeps the drive's speed out of the comparison.
fs::path folder_flag(int argc, char** argv)
{
    constexpr std::string_view name = "--folder=";
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).substr(0, name.size()) == name) {
            return argv[i] + name.size();
        }
    }
    return fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::current_path();
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to happen before the QApplication is constructed, since Qt picks its platform plugin
    // then. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    set_up_application(application);
    const std::size_t files = number_flag(argc, argv, "--files=", 1000);
    const std::size_t file_bytes = number_flag(argc, argv, "--file_kib=", 4) * 1024;
    const std::size_t samples = number_flag(argc, argv, "--samples=", 5);

    const testing::TempFolder base(folder_flag(argc, argv), "quillfen-window-bench");
    const fs::path plain = base.path() / "plain";
    fs::create_directory(plain);
    for (std::size_t i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo_%05zu.jpg", i);
        bench::write_fixture_file(plain / name, file_bytes, static_cast<unsigned>(i));
    }

    // Declared before the window that is given its address, so it is destroyed after it.
    WindowDialogs window_dialogs(nullptr);
    ProgramWindow window(badge_image_path(), &window_dialogs);
    window.app.show();
    window.app_instance.password_entry->setText(QString::fromLatin1(password));
    // Lets the events queued by showing the window run now instead of inside the first timed run.
    QApplication::processEvents();

    std::vector<double> through_window, headless, ratios;
    for (std::size_t sample = 0; sample < samples; ++sample) {
        double seconds[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            // Even samples run the window first, odd ones the headless way: in sample 1, turn 0
            // compares true with false and goes headless. Neither way always profits from caches
            // the other has warmed.
            const bool windowed = (turn == 0) == (sample % 2 == 0);
            const testing::TempFolder output(base.path(), "out");
            testing::ScriptedDialogs script({plain, output.path()});
            const bench::Stopwatch watch;
            if (windowed) {
                window_dialogs.script = &script;
                window.app_instance.encrypt_button->click();
            } else {
                run_folder_operation(folder_encryption, password, script);
            }
            // Slot 0 is the window's time and slot 1 the headless one, whichever ran first. The
            // clock is read before the result is checked, and that check relies on the run being
            // over when click() returns.
            seconds[windowed ? 0 : 1] = watch.seconds();
            if (!succeeded(script)) {
                std::fprintf(stderr, "quillfen_window_bench: the run did not succeed\n");
                return 1;
            }
        }
        through_window.push_back(seconds[0]);
        headless.push_back(seconds[1]);
        // Pairs two runs made close together, so a slow spell of the machine tends to hit both
        // sides. 1.02 s against 1.00 s gives 1.020.
        ratios.push_back(seconds[0] / seconds[1]);
        std::printf("sample %zu: window %.3f s, headless %.3f s, ratio %.3f\n", sample + 1,
                    seconds[0], seconds[1], ratios.back());
    }
    // Example: 50 breaths over 5 samples taking 0.1 s in total print as 10.0 per run and 2.000 ms
    // each. With no breaths the time per breath is printed as 0.
    const double breaths = static_cast<double>(window_dialogs.breaths);
    std::printf(
        "%zu files of %zu KiB, medians of %zu samples: window %.3f s, headless %.3f s\n"
        "window run / headless run: %.3f (target <= 1.03)\n"
        "breaths per window run: %.1f, %.3f ms each\n",
        files, file_bytes / 1024, samples, median(through_window), median(headless), median(ratios),
        breaths / static_cast<double>(samples),
        breaths == 0 ? 0.0 : 1e3 * window_dialogs.breathing_seconds / breaths);
    return 0;
}
