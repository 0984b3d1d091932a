// Several AES-256-CBC streams enciphered side by side, every way forced on in
// turn, held to OpenSSL's EVP AES-256-CBC run on each stream alone: random
// keys and IVs, streams of uneven lengths, fed in chunks of uneven sizes,
// in place and into separate buffers.

#include "cipher/cbc/aes_cbc_interleaved.h"
#include "cipher/cipher_error.h"
#include "support/openssl_cbc.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quillfen {

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace below. Without it, a failing parameter would not be printed by name.
void PrintTo(CbcInterleave way, std::ostream* out)
{
    *out << cbc_interleave_name(way);
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the low eight bits of one draw per byte, so a call moves the generator on by `size` draws.
// Adding or reordering calls changes all the data that follows.
Bytes random_bytes(std::mt19937& random, std::size_t size)
{
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// The result is compared whole with an output as long as `plain`, so it must carry no padding
// block.
Bytes evp_encrypt(const Bytes& key, const Bytes& iv, const Bytes& plain)
{
    return testing::openssl_cbc_encrypt(key, iv, plain);
}

// One stream's inputs with the reference ciphertext for them. `plain` stays unchanged through a
// trial, since in-place runs work on a copy.
struct Stream {
    Bytes key, iv, plain, expected;
};

class EachCbcInterleave : public ::testing::TestWithParam<CbcInterleave> {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no cipher is built with a way
        // this machine cannot run.
        if (!cbc_interleave_usable(GetParam())) {
            GTEST_SKIP() << "this processor or build cannot run "
                         << cbc_interleave_name(GetParam());
        }
    }
};

// Lengths in blocks: empty, one block, a few, and past the sizes where the
// streams' runs end at different points.
std::size_t random_length(std::mt19937& random)
{
    // Each result is a multiple of 16, from 0 to 4800 bytes. The four cases are about equally
    // likely, so empty and one-block streams often sit beside long ones.
    switch (random() % 4) {
    case 0:
        return 0;
    case 1:
        return 16;
    case 2:
        return 16 * (1 + random() % 8);
    default:
        return 16 * (1 + random() % 300);
    }
}

TEST_P(EachCbcInterleave, GivesEvpsBytesForEveryStreamCountAndUnevenChunks)
{
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 random(7);
    const std::size_t width = cbc_interleave_width(GetParam());
    for (int trial = 0; trial < 60; ++trial) {
        // Cycles through the stream counts: with a width of 4, trials 0 to 4 use 1, 2, 3, 4 and 1
        // streams. The 60 trials reach every count as long as the width is at most 60.
        const std::size_t count = 1 + trial % width;
        const bool in_place = trial % 3 == 0;
        // Sized here and not resized later, so the keys and IVs stay where they are while `starts`
        // and the cipher are in use.
        std::vector<Stream> streams(count);
        std::vector<CbcStreamStart> starts;
        for (Stream& s : streams) {
            s.key = random_bytes(random, 32);
            s.iv = random_bytes(random, 16);
            s.plain = random_bytes(random, random_length(random));
            s.expected = evp_encrypt(s.key, s.iv, s.plain);
            starts.push_back({s.key, s.iv});
        }
        InterleavedCbcEncryption cipher(starts, GetParam());

        std::vector<Bytes> outputs;
        for (const Stream& s : streams) {
            // In place, the buffer starts as a copy of the plaintext. Otherwise it is filled with
            // 0xA5, so that bytes left unwritten show up as a mismatch.
            outputs.push_back(in_place ? s.plain : Bytes(s.plain.size(), 0xA5));
        }
        std::vector<std::size_t> done(count, 0);
        // Runs until no stream has bytes left, and at least once even when all are empty. The same
        // cipher object serves all rounds, so each stream's chaining must carry over from one call
        // to the next.
        for (bool more = true; more;) {
            more = false;
            std::vector<std::span<const std::uint8_t>> in;
            std::vector<std::span<std::uint8_t>> out;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t left = streams[i].plain.size() - done[i];
                // Both operands are multiples of 16, so the chunk is whole blocks: a draw of 5
                // gives 80 bytes, or 48 if only 48 are left. It may be 0, for a finished stream or
                // by chance, and its empty span is still passed because the cipher wants one span
                // per stream.
                const std::size_t chunk = std::min<std::size_t>(left, 16 * (random() % 40));
                // Both choices are existing vectors of the same type, so this binds without a copy
                // and the span stays valid after the loop body. In place, input and output are the
                // same memory.
                const Bytes& source = in_place ? outputs[i] : streams[i].plain;
                in.push_back(std::span(source).subspan(done[i], chunk));
                out.push_back(std::span(outputs[i]).subspan(done[i], chunk));
                done[i] += chunk;
                more = more || done[i] < streams[i].plain.size();
            }
            cipher.encrypt(in, out);
        }
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(outputs[i], streams[i].expected)
                << "trial " << trial << ", stream " << i << " of " << count << ", "
                << streams[i].plain.size() << " bytes" << (in_place ? ", in place" : "");
        }
    }
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt). Its four blocks are one
// chain, so block b also stands alone with the ciphertext block before it as
// IV: lane i starts at block i % 4 with its own IV, its own data and, from
// one lane to the next, its own length. A way that mixes lanes up, or that
// computes one lane from another's data, gives the wrong bytes there.
TEST_P(EachCbcInterleave, GivesThePublishedVectorWithItsOwnStartInEveryLane)
{
    // All lanes share this key, so mixed-up keys would not show here; the random test above gives
    // each stream its own.
    const Bytes key = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                       0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                       0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
    const Bytes iv = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Bytes plain = {
        0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96, 0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17,
        0x2a, 0xae, 0x2d, 0x8a, 0x57, 0x1e, 0x03, 0xac, 0x9c, 0x9e, 0xb7, 0x6f, 0xac, 0x45, 0xaf,
        0x8e, 0x51, 0x30, 0xc8, 0x1c, 0x46, 0xa3, 0x5c, 0xe4, 0x11, 0xe5, 0xfb, 0xc1, 0x19, 0x1a,
        0x0a, 0x52, 0xef, 0xf6, 0x9f, 0x24, 0x45, 0xdf, 0x4f, 0x9b, 0x17, 0xad, 0x2b, 0x41, 0x7b,
        0xe6, 0x6c, 0x37, 0x10};
    const Bytes cipher = {
        0xf5, 0x8c, 0x4c, 0x04, 0xd6, 0xe5, 0xf1, 0xba, 0x77, 0x9e, 0xab, 0xfb, 0x5f, 0x7b, 0xfb,
        0xd6, 0x9c, 0xfc, 0x4e, 0x96, 0x7e, 0xdb, 0x80, 0x8d, 0x67, 0x9f, 0x77, 0x7b, 0xc6, 0x70,
        0x2c, 0x7d, 0x39, 0xf2, 0x33, 0x69, 0xa9, 0xd9, 0xba, 0xcf, 0xa5, 0x30, 0xe2, 0x63, 0x04,
        0x23, 0x14, 0x61, 0xb2, 0xeb, 0x05, 0xe2, 0xc3, 0x9b, 0xe9, 0xfc, 0xda, 0x6c, 0x19, 0x07,
        0x8c, 0x6a, 0x9d, 0x1b};
    const auto block = [](const Bytes& bytes, std::size_t first, std::size_t count) {
        return Bytes(bytes.begin() + 16 * first, bytes.begin() + 16 * (first + count));
    };
    const std::size_t width = cbc_interleave_width(GetParam());
    std::vector<Bytes> ivs, outputs, expected;
    for (std::size_t lane = 0; lane < width; ++lane) {
        const std::size_t first = lane % 4;
        // Runs from 1 to 4 - first, so a lane is not empty and does not pass the fourth block.
        // Lanes 0, 1, 4 and 5 get 4, 3, 3 and 2 blocks.
        const std::size_t count = 4 - first - (lane / 4) % (4 - first);
        // A lane starting at block 2 takes ciphertext block 1 as its IV. The test for 0 also keeps
        // the unsigned `first - 1` from wrapping round.
        ivs.push_back(first == 0 ? iv : block(cipher, first - 1, 1));
        outputs.push_back(block(plain, first, count));
        expected.push_back(block(cipher, first, count));
    }
    std::vector<CbcStreamStart> starts;
    for (const Bytes& lane_iv : ivs) {
        starts.push_back({key, lane_iv});
    }
    InterleavedCbcEncryption encryption(starts, GetParam());
    // Both lists view the same buffers, so the plaintext in `outputs` is overwritten in place.
    // They are built once `outputs` is complete, as growing it could leave the spans dangling.
    std::vector<std::span<const std::uint8_t>> in(outputs.begin(), outputs.end());
    std::vector<std::span<std::uint8_t>> out(outputs.begin(), outputs.end());
    encryption.encrypt(in, out);
    for (std::size_t lane = 0; lane < width; ++lane) {
        EXPECT_EQ(outputs[lane], expected[lane]) << "lane " << lane;
    }
}

// A new way is tested only once it is added to this list.
INSTANTIATE_TEST_SUITE_P(CbcInterleave, EachCbcInterleave,
                         ::testing::Values(CbcInterleave::openssl, CbcInterleave::aes_ni,
                                           CbcInterleave::vaes),
                         [](const ::testing::TestParamInfo<CbcInterleave>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name's suffix, and each must be unique, so the names of the ways
                             // have to keep to that.
                             return std::string(cbc_interleave_name(info.param));
                         });

// Each case breaks one rule and keeps the others, so that the exception can be put down to that
// rule. It runs once, with the way chosen for this machine, and has no skip.
TEST(CbcInterleave, RefusesWrongKeysIvsStreamCountsAndPartialBlocks)
{
    const Bytes key(32, 1), iv(16, 2), short_key(31, 1), short_iv(15, 2);
    const CbcInterleave way = best_cbc_interleave();
    const std::vector<CbcStreamStart> too_many(cbc_interleave_width(way) + 1, {key, iv});
    EXPECT_THROW(InterleavedCbcEncryption({}, way), CipherError);
    EXPECT_THROW(InterleavedCbcEncryption(too_many, way), CipherError);
    // The faulty key comes second, so checking only the first stream would not be enough.
    const std::vector<CbcStreamStart> bad_key = {{key, iv}, {short_key, iv}};
    EXPECT_THROW(InterleavedCbcEncryption(bad_key, way), CipherError);
    const std::vector<CbcStreamStart> bad_iv = {{key, short_iv}};
    EXPECT_THROW(InterleavedCbcEncryption(bad_iv, way), CipherError);

    const std::vector<CbcStreamStart> two = {{key, iv}, {key, iv}};
    // Built outside EXPECT_THROW, so the chosen way must take at least two streams. The cipher is
    // then reused for the three refused calls.
    InterleavedCbcEncryption cipher(two, way);
    Bytes whole(32), partial(17), small(16);
    const std::vector<std::span<const std::uint8_t>> one_in = {whole};
    const std::vector<std::span<std::uint8_t>> one_out = {whole};
    EXPECT_THROW(cipher.encrypt(one_in, one_out), CipherError);
    // 17 bytes is one block and one byte over, again in the second stream, behind a valid first
    // one.
    const std::vector<std::span<const std::uint8_t>> partial_in = {whole, partial};
    const std::vector<std::span<std::uint8_t>> partial_out = {whole, partial};
    EXPECT_THROW(cipher.encrypt(partial_in, partial_out), CipherError);
    // Both lengths are whole blocks here; only the 32 bytes in against 16 out are wrong.
    const std::vector<std::span<const std::uint8_t>> long_in = {whole, whole};
    const std::vector<std::span<std::uint8_t>> short_out = {whole, small};
    EXPECT_THROW(cipher.encrypt(long_in, short_out), CipherError);
}

}  // namespace
}  // namespace quillfen
