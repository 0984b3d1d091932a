// Faults on the source side of a run: a file deleted or cut short after the
// walk listed it, one that changes after it was opened, one that another
// program keeps appending to, and symbolic links that loop. Each gives the file's error box with a
// reason a person can act on, the batch goes on and the closing box counts it.

#include "cipher/file_cipher.h"
#include "support/fault_fixture.h"
#include "support/key_interference.h"
#include "support/source_snapshot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(FaultTest, SourceDeletedBetweenListingAndReading)
{
    write_bytes(input / "victim.txt", pattern_bytes(100));
    // After the walk has listed it and before the batch opens it.
    FileBatchSeams seams;
    seams.before_open = [](const fs::path& file) {
        if (file.filename() == "victim.txt") {
            fs::remove(file);
        }
    };
    const SortedBoxes boxes = run(folder_encryption, seams);

    EXPECT_EQ(boxes.errors, std::vector<std::string>{error_text(encryption_error, "cannot open",
                                                                input / "victim.txt",
                                                                "No such file or directory")});
    EXPECT_EQ(boxes.closing, encryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt.enc"});
    EXPECT_EQ(read_bytes(input / "good.txt"), pattern_bytes(5000));
}

// An 80-byte encrypted file (40 bytes of content, all 'A') cut to a new size
// (or grown: 88 bytes).
// 'A' is 0x41, so a cut at a block boundary leaves a last block that cannot
// be padding whatever the key.
struct Cut {
    std::uintmax_t new_size;
    std::string reason;

    friend void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.new_size << " bytes"; }
};

class EncryptedSourceCut : public FaultTest, public ::testing::WithParamInterface<Cut> {
protected:
    void SetUp() override
    {
        FaultTest::SetUp();
        write_bytes(input / "victim", std::string(40, 'A'));
        make_input_encrypted();
        ASSERT_EQ(fs::file_size(input / "victim.enc"), 80u);
    }
};

TEST_P(EncryptedSourceCut, AfterTheListing)
{
    const std::uintmax_t new_size = GetParam().new_size;
    FileBatchSeams seams;
    seams.before_open = [new_size](const fs::path& file) {
        if (file.filename() == "victim.enc") {
            fs::resize_file(file, new_size);
        }
    };
    const SortedBoxes boxes = run(folder_decryption, seams);

    EXPECT_EQ(boxes.errors,
              std::vector<std::string>{error_text(decryption_error, "cannot decrypt",
                                                  input / "victim.enc", GetParam().reason)});
    EXPECT_EQ(boxes.closing, decryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EncryptedSourceCut,
    ::testing::Values(Cut{0, "the file is too short to be an encrypted file"},
                      Cut{20, "the file is too short to be an encrypted file"},
                      Cut{32, "the file holds no encrypted data after its salt and IV"},
                      Cut{40, "the encrypted data is not a whole number of 16-byte blocks"},
                      Cut{64, "wrong password or damaged file"}));

// The same cuts made after the file was opened and its size taken, once its
// salt and IV have been read: while the key is derived. Whatever the new size,
// the file is reported as changed, not as damaged.
class EncryptedSourceCutWhileOpen : public EncryptedSourceCut {};

TEST_P(EncryptedSourceCutWhileOpen, AfterItsSizeWasTaken)
{
    const fs::path victim = input / "victim.enc";
    const std::uintmax_t new_size = GetParam().new_size;
    ScriptedDialogs dialogs;
    EXPECT_EQ(decrypt_while_deriving_key(victim, fault_password, output, dialogs,
                                         [&] { fs::resize_file(victim, new_size); }),
              FileOutcome::failed);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              error_text(decryption_error, "cannot decrypt", victim, GetParam().reason));
    EXPECT_TRUE(folder_names(output).empty());
}

constexpr std::string_view changed = "the file changed while it was being read";
INSTANTIATE_TEST_SUITE_P(Sizes, EncryptedSourceCutWhileOpen,
                         ::testing::Values(Cut{20, std::string(changed)},
                                           Cut{32, std::string(changed)},
                                           Cut{40, std::string(changed)},
                                           Cut{64, std::string(changed)},
                                           Cut{88, std::string(changed)}));

// A second process appending to a file, 4 KiB a millisecond, for at most a
// minute (a bound on a run that would follow the file for ever); stopped
// when this goes.
class Appender {
public:
    explicit Appender(const fs::path& file)
    {
        child_ = ::fork();
        if (child_ != 0) {
            return;
        }
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        static char block[4 * 1024] = {'x'};
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (fd >= 0 && std::chrono::steady_clock::now() < end &&
               ::write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block)) {
            ::usleep(1000);
        }
        ::_exit(0);
    }
    ~Appender()
    {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    bool still_writing() const { return ::waitpid(child_, nullptr, WNOHANG) == 0; }

    // Returns once `file` is no longer `size` bytes long, or the writer has
    // stopped.
    void wait_for_growth(const fs::path& file, std::uintmax_t size) const
    {
        while (fs::file_size(file) == size && still_writing()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    pid_t child_;
};

class AppendedWhileRead : public FaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppendedWhileRead, TheRunEndsAndTheFileIsReportedAsChanged)
{
    const bool decrypting = GetParam();
    write_bytes(input / "growing", pattern_bytes(4 << 20));
    if (decrypting) {
        make_input_encrypted();
    }
    const fs::path victim = input / (decrypting ? "growing.enc" : "growing");
    std::uintmax_t size_seen = fs::file_size(victim);
    Appender appender(victim);
    appender.wait_for_growth(victim, size_seen);
    ASSERT_TRUE(appender.still_writing());
    size_seen = fs::file_size(victim);

    // Each write of the victim's copy waits until the writer has added to the
    // source, so the file grows while it is read, however fast the reading.
    FileBatchSeams seams;
    seams.before_write = [&](const fs::path& output_path, std::size_t) {
        if (output_path.filename().string().starts_with("growing")) {
            appender.wait_for_growth(victim, size_seen);
            size_seen = fs::file_size(victim);
        }
    };
    const SortedBoxes boxes = run(decrypting ? folder_decryption : folder_encryption, seams);
    EXPECT_TRUE(appender.still_writing()) << "the run lasted as long as the writer";
    EXPECT_EQ(boxes.errors,
              std::vector<std::string>{error_text(decrypting ? decryption_error : encryption_error,
                                                  decrypting ? "cannot decrypt" : "cannot encrypt",
                                                  victim, changed)});
    EXPECT_EQ(boxes.closing,
              decrypting ? decryption_problems(1, 2, 1) : encryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output),
              std::vector<std::string>{decrypting ? "good.txt" : "good.txt.enc"});
}

INSTANTIATE_TEST_SUITE_P(Directions, AppendedWhileRead, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "decrypt" : "encrypt"; });

TEST_F(FaultTest, SymbolicLinkLoops)
{
    fs::create_symlink("self", input / "self");
    fs::create_symlink("pong", input / "ping");
    fs::create_symlink("ping", input / "pong");
    const SourceSnapshot before(input);
    const SortedBoxes boxes = run(folder_encryption);

    std::vector<std::string> expected;
    for (const char* name : {"ping", "pong", "self"}) {
        expected.push_back(error_text(encryption_error, "cannot open", input / name,
                                      "Too many levels of symbolic links"));
    }
    EXPECT_EQ(boxes.errors, expected);
    EXPECT_EQ(boxes.closing, encryption_problems(1, 4, 3));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt.enc"});
    EXPECT_EQ(SourceSnapshot(input), before);
}

}  // namespace
}  // namespace quillfen::testing
