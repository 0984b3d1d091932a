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

}  // namespace
}  // namespace quillfen
