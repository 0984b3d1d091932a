// Secrets in locked, undumpable memory, seen from outside the allocator: the
// kernel's own account of the process (/proc/self/status and smaps) while a
// batch runs, with the lock limit as a user has it and far lower; a child
// started with a low limit still round-trips every file; and the process
// that asks to be undumpable is.

#include "cipher/file_batch.h"
#include "cipher/secret_memory.h"
#include "platform/secret_pages.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

constexpr std::string_view password = "locked away";

// AddressSanitizer answers mlock itself, with success, and locks nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kernel_sees_locks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kernel_sees_locks = false;
#else
constexpr bool kernel_sees_locks = true;
#endif
#else
constexpr bool kernel_sees_locks = true;
#endif
constexpr std::size_t mib = std::size_t{1} << 20;

// One mapping of /proc/self/smaps and its VmFlags ("lo" locked, "dd" left
// out of core dumps).
struct Region {
    std::uintptr_t start = 0, end = 0;
    std::set<std::string> flags;
};

std::vector<Region> memory_regions()
{
    std::ifstream smaps("/proc/self/smaps");
    std::vector<Region> regions;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "VmFlags:" && !regions.empty()) {
            for (std::string flag; words >> flag;) {
                regions.back().flags.insert(flag);
            }
        } else if (const auto dash = first.find('-');
                   dash != std::string::npos && first.back() != ':') {
            regions.push_back({std::stoull(first.substr(0, dash), nullptr, 16),
                               std::stoull(first.substr(dash + 1), nullptr, 16), {}});
        }
    }
    return regions;
}

std::set<std::string> flags_at(const std::vector<Region>& regions, const void* data)
{
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    for (const Region& region : regions) {
        if (address >= region.start && address < region.end) {
            return region.flags;
        }
    }
    return {};
}

std::size_t bytes_with_flag(const std::vector<Region>& regions, const std::string& flag)
{
    std::size_t total = 0;
    for (const Region& region : regions) {
        total += region.flags.count(flag) != 0 ? region.end - region.start : 0;
    }
    return total;
}

// VmLck of /proc/self/status, in bytes.
std::size_t locked_by_kernel()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmLck:", 0) == 0) {
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    ADD_FAILURE() << "no VmLck in /proc/self/status";
    return 0;
}

struct Sight {
    bool taken = false;
    SecretMemoryUse use;
    std::size_t kernel_locked = 0;
    std::size_t dump_excluded = 0;
    std::vector<std::set<std::string>> key_flags;
    std::vector<bool> keys_locked;
};

// Encrypts `count` files of `size` bytes in one batch, looking at the memory
// at the first breath while the files are enciphered, with every key still
// held; then decrypts them in one batch and checks every file came back.
Sight encrypt_and_look(std::size_t count, std::size_t size)
{
    testing::TempFolder folder;
    for (const char* name : {"in", "enc", "out"}) {
        fs::create_directory(folder / name);
    }
    std::vector<const void*> keys;
    FileBatchSeams seams;
    seams.derive_keys = [&](std::span<const KeyRequest> requests) {
        std::vector<SecureBuffer> derived = derive_keys(requests);
        for (const SecureBuffer& key : derived) {
            keys.push_back(key.data());
        }
        return derived;
    };
    Sight sight;
    testing::ScriptedDialogs dialogs;
    dialogs.at_breath = [&] {
        if (sight.taken) {
            return;
        }
        sight.taken = true;
        sight.use = secret_memory_use();
        sight.kernel_locked = locked_by_kernel();
        const std::vector<Region> regions = memory_regions();
        sight.dump_excluded = bytes_with_flag(regions, "dd");
        for (const void* key : keys) {
            sight.key_flags.push_back(flags_at(regions, key));
            sight.keys_locked.push_back(secret_is_locked(key));
        }
    };
    std::vector<fs::path> sources;
    for (std::size_t i = 0; i < count; ++i) {
        sources.push_back(folder / "in" / ("file" + std::to_string(i)));
        testing::write_bytes(sources.back(), testing::pattern_bytes(size + i, unsigned(i)));
    }
    const auto run = [&](const FileDirection& direction, const fs::path& output,
                         const std::vector<fs::path>& files, FileBatchSeams batch_seams) {
        FileBatch batch(direction, password, output, dialogs,
                        [](const fs::path&, FileOutcome) {}, std::move(batch_seams), count);
        for (const fs::path& file : files) {
            batch.add(file);
        }
        batch.finish();
    };
    run(file_encryption, folder / "enc", sources, seams);
    std::vector<fs::path> encrypted;
    for (const fs::path& source : sources) {
        encrypted.push_back(folder / "enc" / (source.filename().string() + ".enc"));
    }
    run(file_decryption, folder / "out", encrypted, {});
    EXPECT_TRUE(dialogs.boxes.empty());
    for (const fs::path& source : sources) {
        EXPECT_EQ(read_bytes(folder / "out" / source.filename()), read_bytes(source))
            << source.filename();
    }
    EXPECT_TRUE(sight.taken) << "no breath while the files were enciphered";
    EXPECT_EQ(sight.key_flags.size(), count);
    return sight;
}

void expect_keys_locked_and_undumpable(const Sight& sight)
{
    for (std::size_t i = 0; i < sight.key_flags.size(); ++i) {
        EXPECT_TRUE(sight.keys_locked[i]) << "key " << i;
        EXPECT_EQ(sight.key_flags[i].count("lo"), kernel_sees_locks ? 1u : 0u) << "key " << i;
        EXPECT_EQ(sight.key_flags[i].count("dd"), 1u) << "key " << i;
    }
    EXPECT_GE(sight.kernel_locked, kernel_sees_locks ? sight.use.locked_bytes : 0);
    EXPECT_GE(sight.dump_excluded, sight.use.locked_bytes + sight.use.unlocked_bytes);
}

// Sets the soft lock limit for one test and puts it back.
class LockLimit {
public:
    explicit LockLimit(std::size_t soft)
    {
        getrlimit(RLIMIT_MEMLOCK, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        EXPECT_EQ(setrlimit(RLIMIT_MEMLOCK, &lowered), 0);
    }
    ~LockLimit() { setrlimit(RLIMIT_MEMLOCK, &saved_); }

private:
    rlimit saved_{};
};

TEST(LockedSecrets, WhileABatchRunsItsKeysAndChunksAreLockedAndLeftOutOfDumps)
{
    // Four files of 2 MiB: chunks of 1 MiB each, well inside a user's 8 MiB.
    const LockLimit user_limit(8 * mib);
    const Sight sight = encrypt_and_look(4, 2 * mib);
    expect_keys_locked_and_undumpable(sight);
    EXPECT_GE(sight.use.locked_bytes, 4 * mib);
    EXPECT_EQ(sight.use.unlocked_bytes, 0u);
}

TEST(LockedSecrets, WhenTheLimitCannotHoldTheChunksTheKeysAreStillLockedFirst)
{
    // Room for the small secrets, not for the batch's 4 MiB of chunks.
    const LockLimit low(secret_memory_use().locked_bytes + mib + 256 * 1024);
    const Sight sight = encrypt_and_look(4, 2 * mib);
    expect_keys_locked_and_undumpable(sight);
    EXPECT_GE(sight.use.unlocked_bytes, 4 * mib);
    EXPECT_LE(sight.use.locked_bytes, secret_memory_use().locked_bytes + mib + 256 * 1024);
}

// Runs the batch child with the lock limit set in the forked child before
// it starts; its boxes, if any, go to `boxes`.
int run_child_with_lock_limit(std::vector<std::string> arguments, std::size_t limit,
                              const fs::path& boxes)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit low{limit, limit};
        const int out = open(boxes.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (setrlimit(RLIMIT_MEMLOCK, &low) != 0 || out < 0 || dup2(out, 2) < 0) {
            _exit(120);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(121);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(LockedSecrets, AProgramWithALowLockLimitStillRoundTripsEveryFile)
{
    testing::TempFolder folder;
    for (const char* name : {"in", "enc", "out"}) {
        fs::create_directory(folder / name);
    }
    // Sixteen files of over 1 MiB: 16 MiB of chunks in one batch against a
    // limit of 512 KiB.
    std::vector<std::string> encrypt = {QUILLFEN_PULLED_PLUG_CHILD, "encrypt",
                                        std::string(password), (folder / "enc").string(),
                                        "never"};
    std::vector<std::string> decrypt = {QUILLFEN_PULLED_PLUG_CHILD, "decrypt",
                                        std::string(password), (folder / "out").string(),
                                        "never"};
    for (unsigned i = 0; i < 16; ++i) {
        const fs::path source = folder / "in" / ("file" + std::to_string(i));
        testing::write_bytes(source, testing::pattern_bytes(mib + 1000 * i, i));
        encrypt.push_back(source.string());
        decrypt.push_back((folder / "enc" / (source.filename().string() + ".enc")).string());
    }
    const fs::path boxes = folder / "boxes";
    EXPECT_EQ(run_child_with_lock_limit(encrypt, 512 * 1024, boxes), 0);
    EXPECT_EQ(run_child_with_lock_limit(decrypt, 512 * 1024, boxes), 0);
    EXPECT_EQ(read_bytes(boxes), "");
    for (unsigned i = 0; i < 16; ++i) {
        const std::string name = "file" + std::to_string(i);
        EXPECT_EQ(read_bytes(folder / "out" / name), read_bytes(folder / "in" / name)) << name;
    }
}

TEST(LockedSecrets, TheProcessThatAsksIsUndumpableWithNoCoreFile)
{
    const pid_t child = fork();
    if (child == 0) {
        platform::make_process_undumpable();
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        _exit(prctl(PR_GET_DUMPABLE) == 0 && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace quillfen
