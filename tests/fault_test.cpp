// Faults on the output side of a folder run: the output folder vanishes after
// it was chosen, refuses new files, or fills up; a name is too long to take
// ".enc". Each file gives its own error box with the system's reason, the
// batch goes on, the closing box counts it, nothing is left in the output
// folder and no source changes. And when the folder locks up mid-run so that
// even a temporary cannot be removed, the box names what was left.

#include "support/fault_fixture.h"
#include "support/scratch_mount.h"
#include "support/source_snapshot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// Chooses the output folder, then deletes it before anything is written.
class VanishingOutputDialogs : public ScriptedDialogs {
public:
    using ScriptedDialogs::ScriptedDialogs;
    std::optional<fs::path> choose_folder(std::string_view title, const fs::path& start) override
    {
        auto chosen = ScriptedDialogs::choose_folder(title, start);
        if (chosen && title == folder_encryption.output_chooser_title) {
            fs::remove_all(*chosen);
        }
        return chosen;
    }
};

TEST_F(FaultTest, OutputFolderDeletedAfterItWasChosen)
{
    write_bytes(input / "second.txt", pattern_bytes(10));
    const SourceSnapshot before(input);

    VanishingOutputDialogs dialogs({input, output});
    run_folder_operation(folder_encryption, fault_password, dialogs);
    const SortedBoxes boxes = sort_boxes(dialogs);

    EXPECT_EQ(boxes.errors,
              (std::vector<std::string>{
                  error_text(encryption_error, "cannot create", output / "good.txt.enc",
                             "No such file or directory"),
                  error_text(encryption_error, "cannot create", output / "second.txt.enc",
                             "No such file or directory")}));
    EXPECT_EQ(boxes.closing, encryption_problems(0, 2, 2));
    EXPECT_FALSE(fs::exists(fs::symlink_status(output))) << "the output folder was recreated";
    EXPECT_EQ(SourceSnapshot(input), before);
}

// An output folder that takes no new file at all.
struct Refusal {
    std::string name;
    std::string mount_options;
    std::string reason;

    friend void PrintTo(const Refusal& refusal, std::ostream* out)
    {
        *out << refusal.mount_options;
    }
};

class OutputFolderRefuses : public FaultTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OutputFolderRefuses, EveryFileFailsOnItsOwn)
{
    write_bytes(input / "second.txt", pattern_bytes(10));
    QUILLFEN_MOUNT_OR_SKIP(disk, output, GetParam().mount_options);
    const SourceSnapshot before(input);
    const SortedBoxes boxes = run(folder_encryption);

    EXPECT_EQ(boxes.errors,
              (std::vector<std::string>{error_text(encryption_error, "cannot create",
                                                   output / "good.txt.enc", GetParam().reason),
                                        error_text(encryption_error, "cannot create",
                                                   output / "second.txt.enc", GetParam().reason)}));
    EXPECT_EQ(boxes.closing, encryption_problems(0, 2, 2));
    EXPECT_TRUE(folder_names(output).empty());
    EXPECT_EQ(SourceSnapshot(input), before);
}

INSTANTIATE_TEST_SUITE_P(Mounts, OutputFolderRefuses,
                         ::testing::Values(Refusal{"ReadOnly", "ro", "Read-only file system"},
                                           Refusal{"NoInodesLeft", "nr_inodes=1",
                                                   "No space left on device"}),
                         [](const auto& info) { return info.param.name; });

// The plain full disk while encrypting is in full_disk_test.cpp; here the
// decrypting side, whose output is written before its padding is checked.
TEST_F(FaultTest, DecryptingOntoAFullFileSystem)
{
    write_bytes(input / "large", pattern_bytes(1 << 20));
    make_input_encrypted();
    QUILLFEN_MOUNT_OR_SKIP(disk, output, "size=256k");
    const SourceSnapshot before(input);
    const SortedBoxes boxes = run(folder_decryption);

    EXPECT_EQ(boxes.errors,
              std::vector<std::string>{error_text(decryption_error, "cannot write",
                                                  output / "large", "No space left on device")});
    EXPECT_EQ(boxes.closing, decryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt"});
    EXPECT_EQ(read_bytes(output / "good.txt"), pattern_bytes(5000));
    EXPECT_EQ(SourceSnapshot(input), before);
}

TEST_F(FaultTest, NamesTooLongToTakeTheSuffix)
{
    // 251 bytes is the longest name whose ".enc" name fits in 255.
    std::vector<std::string> long_names;
    for (const std::size_t length : {252, 253, 254, 255}) {
        long_names.push_back(std::string(length, 'n'));
    }
    // Not valid UTF-8: the box shows U+FFFD in place of the bad byte.
    long_names.push_back("\xff" + std::string(252, 'u'));
    for (const auto& name : long_names) {
        write_bytes(input / name, "short content");
    }
    const SourceSnapshot before(input);
    const SortedBoxes boxes = run(folder_encryption);

    std::vector<std::string> expected;
    for (const auto& name : long_names) {
        const std::string shown = name[0] == '\xff' ? "\xEF\xBF\xBD" + name.substr(1) : name;
        expected.push_back(error_text(encryption_error, "cannot create", output / (shown + ".enc"),
                                      "File name too long"));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(boxes.errors, expected);
    EXPECT_EQ(boxes.closing, encryption_problems(1, 6, 5));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt.enc"});
    EXPECT_EQ(SourceSnapshot(input), before);
}

// `chattr +i` on a folder for as long as this lives: nothing in it can be
// created, renamed or removed any more. Needs root and a file system that
// keeps the flag (ext4, tmpfs, ...).
class ImmutableFolder {
public:
    explicit ImmutableFolder(const fs::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int locked = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) != 0 ||
            (locked = flags_ | FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &locked) != 0)) {
            failure_ = std::strerror(errno);
            return;
        }
        made_ = true;
    }
    ~ImmutableFolder()
    {
        if (made_) {
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool made() const noexcept { return made_; }
    const std::string& failure() const noexcept { return failure_; }

private:
    int fd_;
    int flags_ = 0;
    bool made_ = false;
    std::string failure_;
};

// Encrypts every file of `input` into `output` in one batch, whatever this
// processor's width, under a umask that would make an ordinary file readable
// by all. The seams that `seams_for` gives make the output folder immutable
// by calling the function they are given, at the moment they choose.
struct LockedRun {
    std::vector<FileOutcome> outcomes;
    std::string skip_reason;  // not empty when the folder could not be locked
};
LockedRun encrypt_locking_midway(
    const fs::path& input, const fs::path& output, Dialogs& dialogs,
    const std::function<FileBatchSeams(std::function<void()>)>& seams_for)
{
    LockedRun run;
    std::optional<ImmutableFolder> locked;
    const mode_t previous_umask = ::umask(022);
    {
        const std::vector<std::string> names = folder_names(input);
        FileBatch batch(
            file_encryption, fault_password, output, dialogs,
            [&](const fs::path&, FileOutcome outcome) { run.outcomes.push_back(outcome); },
            seams_for([&] {
                if (!locked) {
                    locked.emplace(output);
                }
            }),
            names.size());
        for (const std::string& name : names) {
            batch.add(input / name);
        }
        batch.finish();
    }
    ::umask(previous_umask);
    if (!locked) {
        ADD_FAILURE() << "the batch never came to the moment the folder was to be locked";
    } else if (!locked->made()) {
        run.skip_reason = "cannot make the output folder immutable (" + locked->failure() + ")";
    }
    return run;
}

// Checks that each error box names a temporary of its own file that is still
// in `output`, its owner's alone, and that nothing else is there; gives the
// boxes' texts less the temporaries' names.
std::vector<std::string> check_temporaries_named(const ScriptedDialogs& dialogs,
                                                 const std::vector<std::string>& final_names,
                                                 const fs::path& output)
{
    const std::string head = "the temporary file ";
    const std::string tail = " could not be removed: Operation not permitted";
    std::vector<std::string> named;
    std::vector<std::string> texts;
    EXPECT_EQ(dialogs.boxes.size(), final_names.size()) << ::testing::PrintToString(dialogs.boxes);
    for (std::size_t i = 0; i < std::min(dialogs.boxes.size(), final_names.size()); ++i) {
        const std::string& text = dialogs.boxes[i].text;
        EXPECT_EQ(dialogs.boxes[i].kind, RecordedBox::Kind::error) << text;
        const std::size_t at = text.find(head);
        if (at == std::string::npos || !text.ends_with(tail)) {
            ADD_FAILURE() << "names no temporary: " << text;
            continue;
        }
        const fs::path temporary(
            text.substr(at + head.size(), text.size() - at - head.size() - tail.size()));
        const std::string name = temporary.filename().string();
        EXPECT_EQ(temporary.parent_path(), output) << text;
        EXPECT_TRUE(name.starts_with("." + final_names[i] + ".") && name.ends_with(".partial"))
            << text;
        struct stat info {};
        if (::lstat(temporary.c_str(), &info) != 0) {
            ADD_FAILURE() << "not left: " << text;
            continue;
        }
        EXPECT_EQ(info.st_mode & 07777, 0600u) << "a leftover others can read: " << name;
        named.push_back(name);
        texts.push_back(text.substr(0, at));
    }
    // Nothing else is there, and nothing under a final name.
    std::sort(named.begin(), named.end());
    EXPECT_EQ(folder_names(output), named);
    return texts;
}

// The output folder made immutable once the batch's temporaries are written,
// as a share that goes away mid-run: no file can get its name, and no
// temporary can be removed. Each file's box says which temporary it left,
// and each of those is its owner's alone.
TEST_F(FaultTest, ATemporaryThatCannotBeRemovedIsNamedInItsFilesBox)
{
    write_bytes(input / "second.txt", pattern_bytes(70'000, 2));
    write_bytes(input / "third.txt", pattern_bytes(16, 3));
    ScriptedDialogs dialogs;
    const LockedRun run = encrypt_locking_midway(input, output, dialogs, [](auto lock) {
        FileBatchSeams seams;
        seams.before_publish = [lock](const fs::path&) { lock(); };
        return seams;
    });
    if (!run.skip_reason.empty()) {
        GTEST_SKIP() << run.skip_reason;
    }

    EXPECT_EQ(run.outcomes, std::vector<FileOutcome>(3, FileOutcome::failed));
    std::vector<std::string> expected;
    for (const std::string name : {"good.txt.enc", "second.txt.enc", "third.txt.enc"}) {
        expected.push_back(error_text(encryption_error, "cannot create", output / name,
                                      "Operation not permitted") +
                           "; ");
    }
    EXPECT_EQ(check_temporaries_named(dialogs, {"good.txt.enc", "second.txt.enc", "third.txt.enc"},
                                      output),
              expected);
}

// A batch given up with files pending, as when a failure ends the whole run,
// whose temporaries cannot be removed: each is handed on to be named in the
// box that ends the run, and none is lost from sight.
TEST_F(FaultTest, TemporariesLeftByABatchGivenUpAreHandedOnToBeNamed)
{
    write_bytes(input / "second.txt", pattern_bytes(100, 2));
    ScriptedDialogs dialogs;
    std::vector<std::string> left;
    std::optional<ImmutableFolder> locked;
    {
        FileBatch batch(
            file_encryption, fault_password, output, dialogs, [](const fs::path&, FileOutcome) {},
            {}, 2);
        batch.report_left_behind(
            [&](const std::system_error& failure) { left.emplace_back(failure.what()); });
        batch.add(input / "good.txt");
        locked.emplace(output);
        if (!locked->made()) {
            GTEST_SKIP() << "cannot make the output folder immutable (" << locked->failure() << ")";
        }
    }
    locked.reset();
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_EQ(left.size(), 1u);
    const std::vector<std::string> names = folder_names(output);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with(".good.txt.enc.")) << names[0];
    EXPECT_EQ(left[0], "the temporary file " + (output / names[0]).string() +
                           " could not be removed: Operation not permitted");
}

// The drive fills up in the same batch, where the files not yet finished
// would be done again one at a time: a file whose first try cannot be
// removed is not tried again, and its box names that try.
TEST_F(FaultTest, AFullDriveThatAlsoLocksUpTriesNothingAgain)
{
    write_bytes(input / "large.bin", pattern_bytes(1 << 20, 2));
    write_bytes(input / "more.txt", pattern_bytes(100, 3));
    QUILLFEN_MOUNT_OR_SKIP(disk, output, "size=256k");
    ScriptedDialogs dialogs;
    const LockedRun run = encrypt_locking_midway(input, output, dialogs, [](auto lock) {
        FileBatchSeams seams;
        // Once every temporary is there and before anything is written.
        seams.derive_keys = [lock](std::span<const KeyRequest> requests) {
            lock();
            return derive_keys(requests);
        };
        return seams;
    });
    if (!run.skip_reason.empty()) {
        GTEST_SKIP() << run.skip_reason;
    }

    EXPECT_EQ(run.outcomes, std::vector<FileOutcome>(3, FileOutcome::failed));
    const std::vector<std::string> texts =
        check_temporaries_named(dialogs, {"good.txt.enc", "large.bin.enc", "more.txt.enc"}, output);
    // The file that met the full drive says so.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text == error_text(encryption_error, "cannot write", output / "large.bin.enc",
                                  "No space left on device") +
                           "; ";
    })) << ::testing::PrintToString(texts);
}

}  // namespace
}  // namespace quillfen::testing
