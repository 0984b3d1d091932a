// The allocator of secrets on its own: small secrets and long passwords
// locked (on Windows: VirtualLock took them), every buffer starting zeroed
// whatever it reuses, and the lock limit shared so that a chunk never takes
// the room the small secrets need; on Windows, the process kept from error
// reporting's dumps.

#include "cipher/secret_memory.h"
#include "cipher/secure_buffer.h"

#include <gtest/gtest.h>

#include "platform/secret_pages.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace quillfen {
namespace {

bool all_zero(const SecureBuffer& buffer)
{
    return std::all_of(buffer.data(), buffer.data() + buffer.size(),
                       [](std::uint8_t byte) { return byte == 0; });
}

TEST(SecretMemory, SmallSecretsAndLongPasswordsAreLockedAndEveryBufferStartsZeroed)
{
    const std::size_t sizes[] = {1, 32, 64, 65, 240 * 8, 16 * 1024, 16 * 1024 + 1};
    for (const std::size_t size : sizes) {
        {
            SecureBuffer used(size);
            EXPECT_TRUE(secret_is_locked(used.data())) << size << " bytes";
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(used.data()) % secret_alignment, 0u);
            std::fill(used.data(), used.data() + size, 0xA5);
        }
        const SecureBuffer fresh(size);
        EXPECT_TRUE(all_zero(fresh)) << size << " bytes";
    }
    const SecureBuffer passphrase(std::string(200'000, 'p'));
    EXPECT_TRUE(secret_is_locked(passphrase.data()));
    EXPECT_EQ(passphrase.view(), std::string(200'000, 'p'));
}

#ifdef _WIN32
TEST(SecretMemory, TheUndumpableProcessIsNotHandedToErrorReporting)
{
    platform::make_process_undumpable();
    EXPECT_NE(GetErrorMode() & SEM_NOGPFAULTERRORBOX, 0u);
}
#else
TEST(SecretMemory, AChunkTakesNoLockThatTheSmallSecretsNeed)
{
    constexpr std::size_t kib = 1024;
    rlimit saved{};
    getrlimit(RLIMIT_MEMLOCK, &saved);
    rlimit low = saved;
    low.rlim_cur = secret_memory_use().locked_bytes + 1536 * kib;
    ASSERT_EQ(setrlimit(RLIMIT_MEMLOCK, &low), 0);

    // A chunk that would fit the limit, were the small secrets not to come.
    const SecureBuffer chunk(1024 * kib, SecretKind::chunk);
    std::vector<SecureBuffer> small;
    for (int i = 0; i < 80; ++i) {
        small.emplace_back(8 * kib);
    }
    EXPECT_FALSE(secret_is_locked(chunk.data()));
    EXPECT_TRUE(all_zero(chunk));
    for (const SecureBuffer& secret : small) {
        EXPECT_TRUE(secret_is_locked(secret.data()));
    }
    EXPECT_LE(secret_memory_use().locked_bytes, low.rlim_cur);
    setrlimit(RLIMIT_MEMLOCK, &saved);
}
#endif

// A misused release must stop the program before it wipes anything: the
// bytes it was handed, or another secret's. The child's SIGABRT handler
// says on standard error whether the bytes it watches are still as they
// were.
unsigned char* watched = nullptr;
std::size_t watched_size = 0;

extern "C" void report_watched_bytes(int)
{
    const bool intact =
        std::all_of(watched, watched + watched_size, [](unsigned char b) { return b == 0xA5; });
    std::fputs(intact ? "watched bytes intact\n" : "watched bytes wiped\n", stderr);
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

void watch(unsigned char* bytes, std::size_t size)
{
    std::fill(bytes, bytes + size, 0xA5);
    watched = bytes;
    watched_size = size;
    std::signal(SIGABRT, report_watched_bytes);
}

TEST(SecretMemoryDeathTest, ReleasingMemoryItDidNotGiveStopsBeforeWiping)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    alignas(secret_alignment) static unsigned char not_a_secret[256];
    EXPECT_DEATH(
        {
            watch(not_a_secret, sizeof not_a_secret);
            release_secret(not_a_secret, sizeof not_a_secret);
        },
        "release_secret: the memory was not given by allocate_secret.*\n"
        "watched bytes intact");
    // Inside a pool, but not where a secret starts.
    void* const small = allocate_secret(128, SecretKind::small);
    EXPECT_DEATH(
        {
            watch(static_cast<unsigned char*>(small), 128);
            release_secret(static_cast<unsigned char*>(small) + 64, 64);
        },
        "release_secret: the memory is not a secret held now.*\nwatched bytes intact");
    release_secret(small, 128);
}

TEST(SecretMemoryDeathTest, ASecondReleaseStopsBeforeTouchingTheNewerSecret)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Small secrets of one slot and of many, from the pools.
    for (const std::size_t size : {std::size_t{32}, std::size_t{4096}}) {
        void* const first = allocate_secret(size, SecretKind::small);
        release_secret(first, size);
        void* const newer = allocate_secret(size, SecretKind::small);
        ASSERT_NE(newer, first) << "slots just given back are handed out again last";
        EXPECT_DEATH(
            {
                watch(static_cast<unsigned char*>(newer), size);
                release_secret(first, size);
            },
            "release_secret: the memory is not a secret held now: given back already.*\n"
            "watched bytes intact")
            << size << " bytes";
        release_secret(newer, size);
    }
    // Pages of its own, given back twice.
    const std::size_t chunk = std::size_t{1} << 20;
    void* const pages = allocate_secret(chunk, SecretKind::chunk);
    release_secret(pages, chunk);
    EXPECT_DEATH(release_secret(pages, chunk),
                 "release_secret: the memory was not given by allocate_secret, or was given back "
                 "already");
}

TEST(SecretMemoryDeathTest, ReleasingWithAnotherSizeStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* const secret = allocate_secret(64, SecretKind::small);
    EXPECT_DEATH(
        {
            watch(static_cast<unsigned char*>(secret), 64);
            release_secret(secret, 200);
        },
        "release_secret: the size differs.*\nwatched bytes intact");
    release_secret(secret, 64);
}

}  // namespace
}  // namespace quillfen
