// The run's chunk buffer: one allocation reused while the sizes asked fit,
// each lease wiped when it ends, and a larger size met by a buffer of its
// own.

#include "cipher/kept_chunk_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace quillfen {
namespace {

TEST(KeptChunkBuffer, IsReusedWhileItFitsAndWipedAfterEachLease)
{
    KeptChunkBuffer chunks;
    const SecretMemoryUse before = secret_memory_use();
    std::uint8_t* first = nullptr;
    {
        const KeptChunkBuffer::Lease lease = chunks.lease(300'000);
        ASSERT_EQ(lease.span().size(), 300'000u);
        first = lease.data();
        std::memset(lease.data(), 0xA5, lease.span().size());
    }
    // The lease's bytes are still the buffer's: they must read as wiped.
    EXPECT_TRUE(std::all_of(first, first + 300'000, [](std::uint8_t b) { return b == 0; }));
    const SecretMemoryUse kept = secret_memory_use();
    const auto in_use = [](const SecretMemoryUse& use) {
        return use.locked_bytes + use.unlocked_bytes;
    };
    EXPECT_GE(in_use(kept), in_use(before) + 300'000);

    for (const std::size_t size : {std::size_t{16}, std::size_t{4096}, std::size_t{300'000}}) {
        const KeptChunkBuffer::Lease lease = chunks.lease(size);
        EXPECT_EQ(lease.data(), first) << size;
        EXPECT_EQ(lease.span().size(), size);
        EXPECT_EQ(in_use(secret_memory_use()), in_use(kept)) << "no memory taken anew for " << size;
    }

    const KeptChunkBuffer::Lease larger = chunks.lease(3'000'000);
    EXPECT_EQ(larger.span().size(), 3'000'000u);
    std::memset(larger.data(), 0x5A, larger.span().size());
    EXPECT_GE(in_use(secret_memory_use()), in_use(before) + 3'000'000);
    EXPECT_LT(in_use(secret_memory_use()), in_use(before) + 3'300'000)
        << "the smaller buffer went when the larger came";
}

}  // namespace
}  // namespace quillfen
