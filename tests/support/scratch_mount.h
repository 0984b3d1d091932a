#pragma once
// A tmpfs mounted over a folder for the length of one test, for the faults
// that only a real file system shows (full, out of inodes, read-only).
// Mounting needs root; a test that cannot mount skips with the reason.

#include <filesystem>
#include <string>

namespace quillfen::testing {

class ScratchMount {
public:
    // `options` as for mount(8) -o, e.g. "size=256k" or "ro".
    ScratchMount(const std::filesystem::path& where, const std::string& options);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const noexcept { return mounted_; }
    // Why mounting failed, for the skip message.
    const std::string& failure() const noexcept { return failure_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string failure_;
};

}  // namespace quillfen::testing

// Mounts or skips the current test.
#define QUILLFEN_MOUNT_OR_SKIP(name, where, options)                              \
    ::quillfen::testing::ScratchMount name(where, options);                       \
    if (!name.mounted()) {                                                        \
        GTEST_SKIP() << "needs root to mount a tmpfs (" << name.failure() << ")"; \
    }
