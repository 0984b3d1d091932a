// A pulled plug: a child process encrypting or decrypting a large file, or a
// batch of them, is killed with SIGKILL while it writes. Nothing may then
// stand under any final name, the sources must be unchanged, and what is
// left behind must say what it is: hidden names that end in ".partial",
// readable by their owner only.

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

#include <algorithm>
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
ChildEnd run_and_pull_the_plug(const std::string& direction, const std::vector<fs::path>& files,
                               const fs::path& output_folder)
{
    std::vector<std::string> arguments = {QUILLFEN_PULLED_PLUG_CHILD, direction,
                                          std::string(password), output_folder.string()};
    for (const fs::path& file : files) {
        arguments.push_back(file.string());
    }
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
    std::size_t files;  // in one batch

    friend void PrintTo(const Direction& direction, std::ostream* out)
    {
        *out << direction.name << " " << direction.files;
    }
};

class PulledPlug : public ::testing::TestWithParam<Direction> {};

TEST_P(PulledPlug, LeavesNothingUnderTheFinalNameAndTheSourceUntouched)
{
    TempFolder top;
    const fs::path output = top / "output";
    fs::create_directory(output);
    std::vector<fs::path> sources;
    std::vector<std::string> final_names;
    const fs::path encrypted = top / "encrypted";
    fs::create_directory(encrypted);
    for (std::size_t i = 0; i < GetParam().files; ++i) {
        const std::string name = "large" + std::to_string(i) + ".bin";
        fs::path source = top / name;
        write_large_file(source);
        std::string final_name = name + ".enc";
        if (GetParam().source_is_encrypted) {
            ScriptedDialogs dialogs;
            ASSERT_EQ(encrypt_file(source, password, encrypted, dialogs), FileOutcome::written);
            source = encrypted / (name + ".enc");
            final_name = name;
        }
        sources.push_back(source);
        final_names.push_back(final_name);
    }
    std::vector<std::string> digests;
    for (const fs::path& source : sources) {
        digests.push_back(sha256_of(source));
    }

    // A loaded machine may let the child finish before it is seen writing.
    // The child inherits a umask under which an ordinary file is 0644.
    const mode_t previous_umask = ::umask(022);
    ChildEnd end = ChildEnd::finished;
    for (int attempt = 0; attempt < 5 && end == ChildEnd::finished; ++attempt) {
        for (const std::string& final_name : final_names) {
            fs::remove(output / final_name);
        }
        end = run_and_pull_the_plug(GetParam().name, sources, output);
    }
    ::umask(previous_umask);
    ASSERT_TRUE(end == ChildEnd::killed) << "the child always finished before it was killed";

    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(output / final_names[i]))) << final_names[i];
        EXPECT_EQ(sha256_of(sources[i]), digests[i]) << "the source changed";
    }
    // Every file of the batch has its temporary by the time any is written.
    const auto left = folder_names(output);
    ASSERT_EQ(left.size(), sources.size());
    for (const std::string& name : left) {
        EXPECT_TRUE(std::any_of(final_names.begin(), final_names.end(),
                                [&](const auto& final_name) {
                                    const std::regex temporary(
                                        "\\." +
                                        std::regex_replace(final_name, std::regex("\\."), "\\.") +
                                        "\\.[a-z0-9]{6}\\.partial");
                                    return std::regex_match(name, temporary);
                                }))
            << name;
        struct stat info {};
        ASSERT_EQ(::lstat((output / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << "a partial copy others can read";
    }

    // What the crash left does not stand in the way of doing it again.
    ScriptedDialogs dialogs;
    const auto again = GetParam().source_is_encrypted ? &decrypt_file : &encrypt_file;
    for (const fs::path& source : sources) {
        EXPECT_EQ(again(source, password, output, dialogs), FileOutcome::written);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Directions, PulledPlug,
    ::testing::Values(Direction{"encrypt", false, 1}, Direction{"decrypt", true, 1},
                      Direction{"encrypt", false, 3}, Direction{"decrypt", true, 3}),
    [](const auto& info) { return info.param.name + "_" + std::to_string(info.param.files); });

}  // namespace
}  // namespace quillfen::testing
