// PKCS #7 padding to 16-byte blocks, both directions.

#include "cipher/padding.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillfen {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Padding, AddsOneToSixteenBytesOfTheirOwnCount)
{
    for (std::size_t content = 0; content <= 48; ++content) {
        // The filler shows which bytes were written: after 5 bytes of content the first 11 must
        // hold 11 and the last 5 must still be 0xAA.
        Bytes tail(16, 0xAA);
        const std::size_t pad = write_padding(content, tail);
        EXPECT_EQ(pad, 16 - content % 16) << content;
        EXPECT_EQ((content + pad) % 16, 0u);
        for (std::size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(tail[i], i < pad ? pad : 0xAA) << "byte " << i << " after " << content;
        }
    }
}

TEST(Padding, RemovesOnlyWellFormedPadding)
{
    // Padding alone is valid and leaves length 0, which is distinct from the nullopt of a refusal.
    Bytes full_block(16, 16);
    Bytes one(16, 0x41);
    one.back() = 1;
    Bytes three(32, 0x00);
    three[29] = three[30] = three[31] = 3;
    Bytes zero(16, 0x41);
    zero.back() = 0;
    // The data is long enough to hold 17 bytes of padding, so only the limit of one block can
    // refuse it.
    Bytes seventeen(32, 17);
    // The last byte claims four, but the first of those four differs.
    Bytes mismatched(16, 4);
    mismatched[12] = 5;
    Bytes longer_than_data(4, 5);

    const struct {
        const Bytes& data;
        std::optional<std::size_t> expected;
    } cases[] = {
        {full_block, 0},
        {one, 15},
        {three, 29},
        {Bytes{}, std::nullopt},
        {zero, std::nullopt},
        {seventeen, std::nullopt},
        {mismatched, std::nullopt},
        {longer_than_data, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unpadded_length(c.data), c.expected);
    }
}

}  // namespace
}  // namespace quillfen
