// A pulled plug: a child process encrypting or decrypting a large file is
// killed with SIGKILL while it writes. Nothing may then stand under the final
// name, the source must be unchanged, and what is left behind must say what
// it is: a hidden name that ends in ".partial", readable by its owner only.

#include "cipher/file_cipher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view password = "pulled plug";
// Large enough that the child spends tens of milliseconds writing after the
// first mebibyte shows, small enough for a CI machine's disk.
constexpr std::size_t chunk = std::size_t{1} << 20;
constexpr std::size_t large_chunks = 64;
constexpr std::uintmax_t kill_after_bytes = chunk;

void write_large_file(const fs::path& path)
{
    std::string block = pattern_bytes(chunk);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < large_chunks; ++i) {
        block.replace(0, sizeof i, reinterpret_cast<const char*>(&i), sizeof i);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ASSERT_TRUE(out.flush()) << "cannot write " << path;
}

std::string sha256_of(const fs::path& path)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(chunk);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return std::string(reinterpret_cast<char*>(digest), length);
}

// True once any file in the folder, whatever its name, has this many bytes.
bool something_has_grown(const fs::path& folder, std::uintmax_t at_least)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::uintmax_t size = entry.file_size(error);
        if (!error && size >= at_least) {
            return true;
        }
    }
    return false;
}

enum class ChildEnd { killed, finished };

// Starts the child and kills it once a file in `output_folder` has
// `kill_after_bytes`; or reports that it finished first.
ChildEnd run_and_pull_the_plug(const std::string& direction, const fs::path& file,
                               const fs::path& output_folder)
{
    std::vector<std::string> arguments = {QUILLFEN_PULLED_PLUG_CHILD, direction, file.string(),
                                          std::string(password), output_folder.string()};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return ChildEnd::finished;
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (std::chrono::steady_clock::now() < give_up) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
            return ChildEnd::finished;
        }
        if (something_has_grown(output_folder, kill_after_bytes)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            return ChildEnd::killed;
        }
        ::usleep(200);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the child wrote nothing within two minutes";
    return ChildEnd::killed;
}

struct Direction {
    std::string name;  // the child's first argument
    bool source_is_encrypted;

    friend void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }
};

class PulledPlug : public ::testing::TestWithParam<Direction> {};

TEST_P(PulledPlug, LeavesNothingUnderTheFinalNameAndTheSourceUntouched)
{
    TempFolder top;
    const fs::path output = top / "output";
    fs::create_directory(output);
    fs::path source = top / "large.bin";
    write_large_file(source);
    std::string final_name = "large.bin.enc";
    if (GetParam().source_is_encrypted) {
        const fs::path encrypted = top / "encrypted";
        fs::create_directory(encrypted);
        ScriptedDialogs dialogs;
        ASSERT_EQ(encrypt_file(source, password, encrypted, dialogs), FileOutcome::written);
        source = encrypted / "large.bin.enc";
        final_name = "large.bin";
    }
    const std::string source_digest = sha256_of(source);

    // A loaded machine may let the child finish before it is seen writing.
    // The child inherits a umask under which an ordinary file is 0644.
    const mode_t previous_umask = ::umask(022);
    ChildEnd end = ChildEnd::finished;
    for (int attempt = 0; attempt < 5 && end == ChildEnd::finished; ++attempt) {
        fs::remove(output / final_name);
        end = run_and_pull_the_plug(GetParam().name, source, output);
    }
    ::umask(previous_umask);
    ASSERT_TRUE(end == ChildEnd::killed) << "the child always finished before it was killed";

    EXPECT_FALSE(fs::exists(fs::symlink_status(output / final_name)));
    EXPECT_EQ(sha256_of(source), source_digest) << "the source changed";
    const auto left = folder_names(output);
    ASSERT_EQ(left.size(), 1u);
    const std::regex temporary("\\." + std::regex_replace(final_name, std::regex("\\."), "\\.") +
                               "\\.[a-z0-9]{6}\\.partial");
    EXPECT_TRUE(std::regex_match(left[0], temporary)) << left[0];
    struct stat info {};
    ASSERT_EQ(::lstat((output / left[0]).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "a partial copy others can read";

    // What the crash left does not stand in the way of doing it again.
    ScriptedDialogs dialogs;
    const auto again = GetParam().source_is_encrypted ? &decrypt_file : &encrypt_file;
    EXPECT_EQ(again(source, password, output, dialogs), FileOutcome::written);
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Directions, PulledPlug,
                         ::testing::Values(Direction{"encrypt", false}, Direction{"decrypt", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillfen::testing
