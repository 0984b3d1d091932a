// Faults on the output side of a folder run: the output folder vanishes after
// it was chosen, refuses new files, or fills up; a name is too long to take
// ".enc". Each file gives its own error box with the system's reason, the
// batch goes on, the closing box counts it, nothing is left in the output
// folder and no source changes.

#include "support/fault_fixture.h"
#include "support/scratch_mount.h"
#include "support/source_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

    const std::string reason = error_text(encryption_error, "cannot create a file in", output,
                                          "No such file or directory");
    EXPECT_EQ(boxes.errors, (std::vector<std::string>{reason, reason}));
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

    const std::string reason =
        error_text(encryption_error, "cannot create a file in", output, GetParam().reason);
    EXPECT_EQ(boxes.errors, (std::vector<std::string>{reason, reason}));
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
        expected.push_back(error_text(encryption_error, "cannot inspect", output / (shown + ".enc"),
                                      "File name too long"));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(boxes.errors, expected);
    EXPECT_EQ(boxes.closing, encryption_problems(1, 6, 5));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt.enc"});
    EXPECT_EQ(SourceSnapshot(input), before);
}

}  // namespace
}  // namespace quillfen::testing
