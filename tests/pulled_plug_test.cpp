// A pulled plug: a child process encrypting or decrypting a large file, or a
// batch of them, is killed with SIGKILL while it writes its files, while it
// syncs them, or while it publishes them. Nothing unfinished may then stand
// under any final name, the sources must be unchanged, and what is left
// behind must say what it is: hidden names that end in ".partial", readable
// by their owner only, whatever the moment.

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
constexpr std::size_t chunk = std::size_t{1} << 20;
// Killed while writing, a file has its first mebibyte and several writes to
// go; killed at a later moment, its size does not matter.
constexpr std::size_t writing_chunks = 4;
constexpr std::size_t small_chunks = 2;
constexpr std::uintmax_t kill_after_bytes = chunk;
// The child inherits a umask under which an ordinary file is 0644.
constexpr mode_t test_umask = 022;
constexpr mode_t ordinary_mode = 0644;

void write_large_file(const fs::path& path, std::size_t chunks)
{
    std::string block = pattern_bytes(chunk);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < chunks; ++i) {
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

mode_t mode_of(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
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

// The moment of the batch at which the plug is pulled.
enum class Moment {
    writing,     // a file has its first mebibyte
    syncing,     // the first file is durable, the second about to be made so
    publishing,  // the first file is published, the second about to be
};

// Each moment's name in the tests' names, and the child's <stop> argument
// for it: the child stops itself at the second file.
struct MomentTexts {
    std::string_view name;
    std::string_view stop;
};
constexpr MomentTexts moment_texts[] = {
    {"Writing", "write:1048576"}, {"Syncing", "sync:2"}, {"Publishing", "publish:2"}};
static_assert(kill_after_bytes == 1048576);

const MomentTexts& texts_of(Moment moment)
{
    return moment_texts[static_cast<std::size_t>(moment)];
}

pid_t start_child(const std::string& direction, Moment moment, const std::vector<fs::path>& files,
                  const fs::path& output_folder)
{
    std::vector<std::string> arguments = {QUILLFEN_PULLED_PLUG_CHILD, direction,
                                          std::string(password), output_folder.string(),
                                          std::string(texts_of(moment).stop)};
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
        return -1;
    }
    return child;
}

void kill_child(pid_t child)
{
    int status = 0;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Runs the child and kills it where it stopped itself; false if it ended
// without reaching its moment.
bool run_and_pull_the_plug(const std::string& direction, Moment moment,
                           const std::vector<fs::path>& files, const fs::path& output_folder)
{
    const pid_t child = start_child(direction, moment, files, output_folder);
    if (child < 0) {
        return false;
    }
    int status = 0;
    if (::waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
        return false;
    }
    kill_child(child);
    return true;
}

struct Direction {
    std::string name;  // the child's first argument
    bool source_is_encrypted;
    std::size_t files;  // in one batch
    Moment moment = Moment::writing;

    friend void PrintTo(const Direction& direction, std::ostream* out)
    {
        *out << direction.name << " " << direction.files << " " << texts_of(direction.moment).name;
    }
};

class PulledPlug : public ::testing::TestWithParam<Direction> {};

TEST_P(PulledPlug, LeavesNothingUnfinishedUnderAFinalNameAndOnlyPrivateLeftovers)
{
    const Direction& direction = GetParam();
    TempFolder top;
    const fs::path output = top / "output";
    fs::create_directory(output);
    std::vector<fs::path> sources;
    std::vector<std::string> final_names;
    std::vector<std::string> plain_digests;
    const fs::path encrypted = top / "encrypted";
    fs::create_directory(encrypted);
    for (std::size_t i = 0; i < direction.files; ++i) {
        const std::string name = "large" + std::to_string(i) + ".bin";
        fs::path source = top / name;
        write_large_file(source,
                         direction.moment == Moment::writing ? writing_chunks : small_chunks);
        plain_digests.push_back(sha256_of(source));
        std::string final_name = name + ".enc";
        if (direction.source_is_encrypted) {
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

    const mode_t previous_umask = ::umask(test_umask);
    const bool killed = run_and_pull_the_plug(direction.name, direction.moment, sources, output);
    ::umask(previous_umask);
    ASSERT_TRUE(killed) << "the child ended without reaching its moment";
    if (direction.moment == Moment::writing) {
        EXPECT_TRUE(something_has_grown(output, kill_after_bytes));
    }

    // Publishing goes in listing order: only the first file got its name.
    const std::size_t published = direction.moment == Moment::publishing ? 1 : 0;
    const fs::path check = top / "check";
    fs::create_directory(check);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sha256_of(sources[i]), digests[i]) << "the source changed";
        const fs::path final_path = output / final_names[i];
        if (i >= published) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(final_path))) << final_names[i];
            continue;
        }
        // Whole, with the ordinary mode, and back to the original content.
        EXPECT_EQ(mode_of(final_path), ordinary_mode) << final_names[i];
        fs::path plain = final_path;
        if (!direction.source_is_encrypted) {
            ScriptedDialogs dialogs;
            ASSERT_EQ(decrypt_file(final_path, password, check, dialogs), FileOutcome::written);
            plain = check / final_names[i].substr(0, final_names[i].size() - 4);
        }
        EXPECT_EQ(sha256_of(plain), plain_digests[i]) << final_names[i];
        fs::remove(final_path);
    }
    // Every file of the batch has its temporary by the time any is written,
    // and keeps it until it is published.
    const auto left = folder_names(output);
    ASSERT_EQ(left.size(), sources.size() - published);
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
        EXPECT_EQ(mode_of(output / name), 0600u) << "a partial copy others can read: " << name;
    }

    // What the crash left does not stand in the way of doing it again.
    ScriptedDialogs dialogs;
    const auto again = direction.source_is_encrypted ? &decrypt_file : &encrypt_file;
    for (const fs::path& source : sources) {
        EXPECT_EQ(again(source, password, output, dialogs), FileOutcome::written);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, PulledPlug,
                         ::testing::Values(Direction{"encrypt", false, 1},
                                           Direction{"decrypt", true, 1},
                                           Direction{"encrypt", false, 3},
                                           Direction{"decrypt", true, 3},
                                           Direction{"encrypt", false, 3, Moment::syncing},
                                           Direction{"decrypt", true, 3, Moment::syncing},
                                           Direction{"encrypt", false, 3, Moment::publishing},
                                           Direction{"decrypt", true, 3, Moment::publishing}),
                         [](const auto& info) {
                             return info.param.name + "_" + std::to_string(info.param.files) + "_" +
                                    std::string(texts_of(info.param.moment).name);
                         });

}  // namespace
}  // namespace quillfen::testing
