// Between the chunks of one large file: the window is given a breath, and a
// source that changes meanwhile is never published as if it had not.

#include "cipher/file_cipher.h"
#include "cipher/file_format.h"
#include "cipher/stream_chunk.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

namespace quillfen {

void PrintTo(FileOutcome outcome, std::ostream* out)
{
    *out << (outcome == FileOutcome::written  ? "written"
             : outcome == FileOutcome::exists ? "exists"
                                              : "failed");
}

namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::pattern_bytes;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

constexpr std::size_t chunk = stream_chunk_size;
// Four chunks and a bit: five reads, four pauses between them.
constexpr std::size_t content_size = 4 * chunk + 5;
constexpr std::string_view password = "streaming";

// Records every breath with the size of the output written so far, and runs
// `at_first_breath` once, at the first. A fresh Dialogs has never breathed,
// so its first breath is due at the first pause, whatever the clock says.
class BreathingDialogs : public testing::ScriptedDialogs {
public:
    explicit BreathingDialogs(fs::path output_folder) : output_folder_(std::move(output_folder)) {}

    std::function<void()> at_first_breath;
    std::vector<std::uintmax_t> written_at_breath;

protected:
    void breathe() override
    {
        std::uintmax_t written = 0;
        for (const auto& entry : fs::directory_iterator(output_folder_)) {
            written += entry.file_size();
        }
        written_at_breath.push_back(written);
        if (at_first_breath) {
            std::exchange(at_first_breath, {})();
        }
    }

private:
    fs::path output_folder_;
};

enum class Direction { encrypt, decrypt };

const char* name_of(Direction direction)
{
    return direction == Direction::encrypt ? "encrypt" : "decrypt";
}

void PrintTo(Direction direction, std::ostream* out)
{
    *out << name_of(direction);
}

class Streaming : public ::testing::Test {
protected:
    void prepare(Direction direction)
    {
        direction_ = direction;
        write_bytes(plain / "big.bin", original);
        if (direction == Direction::encrypt) {
            source = plain / "big.bin";
            return;
        }
        testing::ScriptedDialogs quiet;
        ASSERT_EQ(encrypt_file(plain / "big.bin", password, sealed.path(), quiet),
                  FileOutcome::written);
        source = sealed / "big.bin.enc";
    }

    FileOutcome run(Dialogs& dialogs)
    {
        return direction_ == Direction::encrypt
                   ? encrypt_file(source, password, output.path(), dialogs)
                   : decrypt_file(source, password, output.path(), dialogs);
    }

    // The content the output holds, decrypted if it is an encrypted copy.
    std::string output_content()
    {
        if (direction_ == Direction::decrypt) {
            return read_bytes(output / "big.bin");
        }
        TempFolder back;
        testing::ScriptedDialogs quiet;
        decrypt_file(output / "big.bin.enc", password, back.path(), quiet);
        return read_bytes(back / "big.bin");
    }

    // The box for a source that changed while it was read.
    std::string changed_box() const
    {
        const bool encrypting = direction_ == Direction::encrypt;
        return std::string(encrypting ? "An error occurred during encryption: cannot encrypt "
                                      : "An error occurred during decryption: cannot decrypt ") +
               source.string() + ": the file changed while it was being read";
    }

    // The bytes read before the first breath: the first chunk, after the
    // salt and IV when decrypting.
    std::uintmax_t read_by_first_breath() const
    {
        return direction_ == Direction::encrypt ? chunk : format::header_size + chunk;
    }

    const std::string original = pattern_bytes(content_size);
    TempFolder plain;
    TempFolder sealed;
    TempFolder output;
    fs::path source;

private:
    Direction direction_ = Direction::encrypt;
};

class BreathingTest : public Streaming, public ::testing::WithParamInterface<Direction> {};

TEST_P(BreathingTest, BreathesBetweenChunksWhileTheOutputIsPartWritten)
{
    prepare(GetParam());
    BreathingDialogs dialogs(output.path());
    ASSERT_EQ(run(dialogs), FileOutcome::written);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(output_content() == original);

    ASSERT_FALSE(dialogs.written_at_breath.empty()) << "no breath during a file of five chunks";
    // The first breath comes once the first chunk is written: encrypting, the
    // salt, the IV and a chunk; decrypting, a chunk but the block held back
    // for the padding check.
    EXPECT_EQ(dialogs.written_at_breath.front(), GetParam() == Direction::encrypt
                                                     ? format::header_size + chunk
                                                     : chunk - format::block_size);
    EXPECT_LE(dialogs.written_at_breath.size(), 4u);
    const std::uintmax_t final_size = fs::file_size(output / folder_names(output.path()).at(0));
    for (const std::uintmax_t written : dialogs.written_at_breath) {
        EXPECT_LT(written, final_size) << "a breath after the last chunk, not between chunks";
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, BreathingTest,
                         ::testing::Values(Direction::encrypt, Direction::decrypt),
                         [](const auto& info) { return name_of(info.param); });

// What a second program does to the source once the first chunk was read.
struct Change {
    const char* name;
    void (*apply)(const fs::path& source, std::uintmax_t already_read);
    // False where what was read is still one whole version of the file.
    bool reported;

    friend void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }
};

void rewrite_in_place(const fs::path& file, std::uintmax_t offset, std::size_t length)
{
    std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
    stream.seekp(static_cast<std::streamoff>(offset));
    stream.write(pattern_bytes(length, 7).data(), static_cast<std::streamsize>(length));
    ASSERT_TRUE(stream.flush()) << "cannot rewrite " << file;
}

const Change changes[] = {
    {"cut_past_what_was_read",
     [](const fs::path& file, std::uintmax_t read) { fs::resize_file(file, read + 2 * 16); }, true},
    {"cut_to_what_was_read",
     [](const fs::path& file, std::uintmax_t read) { fs::resize_file(file, read); }, true},
    {"cut_into_what_was_read",
     [](const fs::path& file, std::uintmax_t read) { fs::resize_file(file, read / 2); }, true},
    {"grown_by_a_block",
     [](const fs::path& file, std::uintmax_t) { fs::resize_file(file, fs::file_size(file) + 16); },
     true},
    // The same size: only the file's times can tell. Past what was read, the
    // copy would be half old, half new; within it, all old but for a moment.
    {"rewritten_ahead",
     [](const fs::path& file, std::uintmax_t read) { rewrite_in_place(file, read + chunk, chunk); },
     true},
    {"rewritten_behind",
     [](const fs::path& file, std::uintmax_t) { rewrite_in_place(file, 40, 100); }, true},
    {"deleted", [](const fs::path& file, std::uintmax_t) { fs::remove(file); }, false},
#ifndef _WIN32
    // Windows does not let a file that is open be replaced.
    {"replaced_by_a_rename",
     [](const fs::path& file, std::uintmax_t) {
         const fs::path newer = file.parent_path() / "newer";
         write_bytes(newer, pattern_bytes(fs::file_size(file), 9));
         fs::rename(newer, file);
     },
     false},
#endif
};

class SourceChangeTest : public Streaming,
                         public ::testing::WithParamInterface<std::tuple<Direction, Change>> {};

TEST_P(SourceChangeTest, IsReportedUnlessWhatWasReadIsOneWholeVersion)
{
    const auto& [direction, change] = GetParam();
    prepare(direction);
    // File systems stamp times in ticks (a few milliseconds, two seconds on
    // FAT): a change in the tick of the file's last one leaves no trace.
    fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(1));

    BreathingDialogs dialogs(output.path());
    dialogs.at_first_breath = [&] { change.apply(source, read_by_first_breath()); };
    const FileOutcome outcome = run(dialogs);
    ASSERT_FALSE(dialogs.written_at_breath.empty());
    if (!change.reported) {
        ASSERT_EQ(outcome, FileOutcome::written);
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_TRUE(output_content() == original) << "not the version that was read";
        return;
    }
    EXPECT_EQ(outcome, FileOutcome::failed);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, testing::RecordedBox::Kind::error);
    EXPECT_EQ(dialogs.boxes[0].title, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, changed_box());
    EXPECT_TRUE(folder_names(output.path()).empty()) << "nothing written, not even a temporary";
}

INSTANTIATE_TEST_SUITE_P(Changes, SourceChangeTest,
                         ::testing::Combine(::testing::Values(Direction::encrypt,
                                                              Direction::decrypt),
                                            ::testing::ValuesIn(changes)),
                         [](const auto& info) {
                             return std::string(name_of(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace quillfen
