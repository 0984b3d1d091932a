// Folders the user may not enter. Root ignores mode bits, so each run takes
// place in a child process that has become the user "nobody" (or stays who
// it is, when the tests do not run as root) and sends back its boxes.

#include "cipher/file_cipher.h"
#include "folders/folder_operation.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::RecordedBox;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::write_bytes;
using Kind = RecordedBox::Kind;

constexpr int cannot_become_user = 77;
constexpr int folders_out_of_reach = 78;

struct UnprivilegedRun {
    std::vector<RecordedBox> boxes;
    std::string skip_reason;  // not empty when the run could not take place
};

// Boxes travel through the pipe as kind, title and text, each ended by NUL.
std::string encode(const std::vector<RecordedBox>& boxes)
{
    std::string bytes;
    for (const auto& box : boxes) {
        bytes +=
            std::to_string(static_cast<int>(box.kind)) + '\0' + box.title + '\0' + box.text + '\0';
    }
    return bytes;
}

std::vector<RecordedBox> decode(const std::string& bytes)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos;
         start = end + 1) {
        fields.push_back(bytes.substr(start, end - start));
    }
    std::vector<RecordedBox> boxes;
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        boxes.push_back({static_cast<Kind>(std::stoi(fields[i])), fields[i + 1], fields[i + 2]});
    }
    return boxes;
}

// Runs `operation` from `input` into `chosen_output` (`output` unless
// given) in a child process without root's privileges. `output` is handed to
// that user first.
UnprivilegedRun run_unprivileged(const FolderOperation& operation, const fs::path& input,
                                 const fs::path& output, fs::path chosen_output = {})
{
    if (chosen_output.empty()) {
        chosen_output = output;
    }
    const bool as_root = ::geteuid() == 0;
    const passwd* user = as_root ? ::getpwnam("nobody") : nullptr;
    if (as_root && user == nullptr) {
        return {{}, "there is no user \"nobody\" to run as"};
    }
    if (as_root && ::chown(output.c_str(), user->pw_uid, user->pw_gid) != 0) {
        return {{}, "cannot hand the output folder to \"nobody\""};
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        return {{}, "no pipe"};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        return {{}, "cannot start a child process"};
    }
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (as_root && (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 ||
                        ::setuid(user->pw_uid) != 0)) {
            ::_exit(cannot_become_user);
        }
        if (::access(input.c_str(), R_OK | X_OK) != 0 || ::access(output.c_str(), W_OK) != 0) {
            ::_exit(folders_out_of_reach);
        }
        ScriptedDialogs dialogs({input, chosen_output});
        run_folder_operation(operation, "pw", dialogs);
        const std::string bytes = encode(dialogs.boxes);
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::write(pipe_ends[1], bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) {
                ::_exit(1);
            }
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == cannot_become_user) {
        return {{}, "cannot become the user \"nobody\""};
    }
    if (code == folders_out_of_reach) {
        return {{}, "the test's folders are out of an unprivileged user's reach"};
    }
    EXPECT_EQ(code, 0) << "the child run did not end normally";
    return {decode(bytes), ""};
}

void make_mode(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct Direction {
    const FolderOperation* operation;
    std::string error_prefix;  // "An error occurred during encryption: "
    std::string finished;      // "Encryption"
    std::string done;          // "encrypted"
    std::string label;         // "Encrypted"
    std::string suffix;        // what the names of selected files end in
};

void PrintTo(const Direction& direction, std::ostream* out)
{
    *out << direction.finished;
}

// Each tree holds one file the run will write (plain for encryption,
// encrypted for decryption) beside what the test adds.
class UnprivilegedFolders : public ::testing::TestWithParam<Direction> {
protected:
    void SetUp() override
    {
        write_bytes(input / "top.txt", "top");
        if (GetParam().operation == &folder_decryption) {
            ScriptedDialogs none;
            ASSERT_EQ(encrypt_file(input / "top.txt", "pw", input.path(), none),
                      FileOutcome::written);
            fs::remove(input / "top.txt");
        }
    }

    // Runs the operation into `boxes`, into `output` unless `chosen_output`
    // is given; skips the test when it cannot take place.
    void run(const fs::path& chosen_output = {})
    {
        UnprivilegedRun run =
            run_unprivileged(*GetParam().operation, input.path(), output.path(), chosen_output);
        if (!run.skip_reason.empty()) {
            GTEST_SKIP() << run.skip_reason;
        }
        boxes = std::move(run.boxes);
    }

    std::string selected(const std::string& stem) const { return stem + GetParam().suffix; }
    // The name the selected file `name` is written under.
    static std::string written(const std::string& name)
    {
        return GetParam().operation == &folder_encryption ? name + ".enc"
                                                          : name.substr(0, name.size() - 4);
    }

    TempFolder input;
    TempFolder output;
    std::vector<RecordedBox> boxes;
};

// What `chmod -R 644` leaves: folders that can be listed but not entered.
// The file in one gets its own box; the folder in it stays a folder, one that
// cannot be read, even though its name passes the selection rule.
TEST_P(UnprivilegedFolders, ASubfolderOfAFolderThatCannotBeEnteredStaysAFolder)
{
    const Direction& direction = GetParam();
    const fs::path listed_only = input / "listed-only";
    fs::create_directories(listed_only / selected("inner"));
    write_bytes(listed_only / selected("inner") / selected("deep"), "");
    write_bytes(listed_only / selected("file"), "");
    make_mode(listed_only, 0444);

    run();
    if (IsSkipped()) {
        return;
    }
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].kind, Kind::error);
    const std::string file_failure =
        "cannot open " + (listed_only / selected("file")).string() + ": Permission denied";
    EXPECT_TRUE(boxes[0].text.ends_with(file_failure)) << boxes[0].text;
    EXPECT_EQ(boxes[1], (RecordedBox{Kind::warning, "Completed with problems",
                                     direction.finished + " finished, but some files were not " +
                                         direction.done + ".\n" + direction.label +
                                         ": 1 of 2\n"
                                         "Failed: 1\n"
                                         "Folders that could not be read: 1\n" +
                                         (listed_only / selected("inner")).string()}));
}

// A folder that cannot even be listed, with every file that could be reached
// written: the closing box is about folders, and names it.
TEST_P(UnprivilegedFolders, WhenOnlyFoldersFailTheClosingBoxSaysSoAndNamesThem)
{
    const Direction& direction = GetParam();
    const fs::path closed = input / "closed";
    fs::create_directories(closed);
    write_bytes(closed / selected("secret"), "");
    make_mode(closed, 0);

    run();
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(boxes, (std::vector<RecordedBox>{
                         {Kind::warning, "Completed with problems",
                          direction.finished + " finished, but some folders could not be read.\n" +
                              direction.label +
                              ": 1 of 1\n"
                              "Folders that could not be read: 1\n" +
                              closed.string()}}));
}

// An output folder the user may enter but not write to: every file's box
// names the file it could not create, so that three such boxes are not one
// box three times.
TEST_P(UnprivilegedFolders, EachFileAnOutputFolderRefusesNamesItself)
{
    const Direction& direction = GetParam();
    for (const std::string stem : {"second", "third"}) {
        if (direction.operation == &folder_encryption) {
            write_bytes(input / selected(stem), stem);
        } else {
            fs::copy_file(input / "top.txt.enc", input / selected(stem));
        }
    }
    const fs::path read_only = output / "read-only";
    fs::create_directory(read_only);
    make_mode(read_only, 0555);

    run(read_only);
    if (IsSkipped()) {
        return;
    }
    ASSERT_EQ(boxes.size(), 4u) << ::testing::PrintToString(boxes);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].kind, Kind::error);
        EXPECT_EQ(boxes[i].title, "Error");
        texts.push_back(boxes[i].text);
    }
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected;
    for (const std::string& name : folder_names(input.path())) {
        expected.push_back(direction.error_prefix + "cannot create " +
                           (read_only / written(name)).string() + ": Permission denied");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(boxes[3], (RecordedBox{Kind::warning, "Completed with problems",
                                     direction.finished + " finished, but some files were not " +
                                         direction.done + ".\n" + direction.label +
                                         ": 0 of 3\n"
                                         "Failed: 3"}));
    EXPECT_TRUE(folder_names(read_only).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Directions, UnprivilegedFolders,
    ::testing::Values(Direction{&folder_encryption, "An error occurred during encryption: ",
                                "Encryption", "encrypted", "Encrypted", ".txt"},
                      Direction{&folder_decryption, "An error occurred during decryption: ",
                                "Decryption", "decrypted", "Decrypted", ".enc"}),
    [](const auto& info) { return info.param.finished; });

}  // namespace
}  // namespace quillfen
