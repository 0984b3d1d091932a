// Who may read what is written. A temporary file is its owner's alone while
// it fills, for it may be partial plaintext; once complete it is published
// with the mode an ordinary new file gets under the umask.

#include "cipher/file_cipher.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The mode that creating a file the usual way, open(2) with 0666, gives.
mode_t ordinary_mode_in(const fs::path& folder)
{
    const fs::path probe = folder / "ordinary";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    EXPECT_GE(fd, 0);
    ::close(fd);
    const mode_t mode = mode_of(probe);
    fs::remove(probe);
    return mode;
}

class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskFor() { ::umask(previous_); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t previous_;
};

class FileModes : public ::testing::TestWithParam<mode_t> {};

TEST_P(FileModes, OwnerOnlyWhileWrittenThenAsAnyNewFile)
{
    const UmaskFor umask(GetParam());
    TempFolder folder;
    const std::string content = pattern_bytes(100'000);
    platform::OutputFile output(folder / "secret.key");
    // The folder holds nothing else, so its one name is the temporary's.
    const auto names = folder_names(folder.path());
    ASSERT_EQ(names.size(), 1u);
    const fs::path temporary = folder / names.front();
    output.write_all(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), 50'000));
    EXPECT_EQ(mode_of(temporary), 0600);
    output.write_all(
        std::span(reinterpret_cast<const std::uint8_t*>(content.data()) + 50'000, 50'000));
    EXPECT_EQ(mode_of(temporary), 0600);
    output.publish();
    EXPECT_EQ(mode_of(folder / "secret.key"), ordinary_mode_in(folder.path()));
    EXPECT_EQ(mode_of(folder / "secret.key"), 0666 & ~GetParam());
}

TEST_P(FileModes, BothDirectionsPublishAsAnyNewFile)
{
    const UmaskFor umask(GetParam());
    TempFolder folder;
    write_bytes(folder / "secret.key", pattern_bytes(1000));
    ::chmod((folder / "secret.key").c_str(), 0600);
    const fs::path encrypted = folder / "encrypted";
    const fs::path decrypted = folder / "decrypted";
    fs::create_directory(encrypted);
    fs::create_directory(decrypted);
    ScriptedDialogs dialogs;
    ASSERT_EQ(encrypt_file(folder / "secret.key", "pw", encrypted, dialogs), FileOutcome::written);
    ASSERT_EQ(decrypt_file(encrypted / "secret.key.enc", "pw", decrypted, dialogs),
              FileOutcome::written);
    // The format keeps no modes: the source's 0600 does not come along.
    EXPECT_EQ(mode_of(encrypted / "secret.key.enc"), ordinary_mode_in(encrypted));
    EXPECT_EQ(mode_of(decrypted / "secret.key"), ordinary_mode_in(decrypted));
}

INSTANTIATE_TEST_SUITE_P(Umasks, FileModes, ::testing::Values(022, 027, 002, 077),
                         [](const auto& info) {
                             return "umask0" + std::to_string(info.param >> 3 & 7) +
                                    std::to_string(info.param & 7);
                         });

}  // namespace
}  // namespace quillfen::testing
