// CBC encryption is one dependent chain per stream: a block cannot start
// before the one before it has left the last round. Several streams' chains
// in flight at once fill the AES units' pipeline instead, one round of every
// stream after another.
//
// Where the compiler takes GCC's flags, this file alone is compiled for
// AES-NI and SSE4.1 (see this folder's CMakeLists.txt); it includes nothing
// but the intrinsics, so no code shared with the rest of the program is
// compiled with those instructions.

#include "cipher/cbc/aesni/aes_ni_streams.h"

#if QUILLFEN_CBC_AESNI

#include <immintrin.h>

// The steps are forced inline, so that a stream's state stays in registers.
#define QUILLFEN_AES_STEP __attribute__((always_inline)) inline

namespace quillfen::aes_streams::aes_ni {
namespace {

QUILLFEN_AES_STEP __m128i load(const std::uint8_t* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

QUILLFEN_AES_STEP void store(std::uint8_t* bytes, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), value);
}

// One step of the AES-256 key schedule (FIPS 197, 5.2): the previous two
// round keys give the next; `assist` is AESKEYGENASSIST's word, spread.
QUILLFEN_AES_STEP __m128i next_key(__m128i older, __m128i assist)
{
    older = _mm_xor_si128(older, _mm_slli_si128(older, 4));
    older = _mm_xor_si128(older, _mm_slli_si128(older, 8));
    return _mm_xor_si128(older, assist);
}

// Even round keys take RotWord, SubWord and the round constant; odd ones SubWord alone.
template <int round_constant>
QUILLFEN_AES_STEP void key_pair(__m128i& even, __m128i& odd)
{
    even = next_key(even, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(odd, round_constant), 0xff));
    odd = next_key(odd, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(even, 0), 0xaa));
}

template <int round_constant>
QUILLFEN_AES_STEP void next_pair(__m128i& even, __m128i& odd, RoundKeys& keys, std::size_t index)
{
    key_pair<round_constant>(even, odd);
    store(keys.bytes[index], even);
    store(keys.bytes[index + 1], odd);
}

template <std::size_t count>
void encrypt_streams(const StreamPart* parts, std::size_t blocks) noexcept
{
    __m128i chain[count];
    const std::uint8_t* in[count];
    std::uint8_t* out[count];
    for (std::size_t s = 0; s < count; ++s) {
        chain[s] = load(parts[s].chain);
        in[s] = parts[s].in;
        out[s] = parts[s].out;
    }
    for (std::size_t offset = 0; offset < 16 * blocks; offset += 16) {
        for (std::size_t s = 0; s < count; ++s) {
            chain[s] = _mm_xor_si128(_mm_xor_si128(chain[s], load(in[s] + offset)),
                                     load(parts[s].keys->bytes[0]));
        }
        for (std::size_t round = 1; round < rounds; ++round) {
            for (std::size_t s = 0; s < count; ++s) {
                chain[s] = _mm_aesenc_si128(chain[s], load(parts[s].keys->bytes[round]));
            }
        }
        for (std::size_t s = 0; s < count; ++s) {
            chain[s] = _mm_aesenclast_si128(chain[s], load(parts[s].keys->bytes[rounds]));
            store(out[s] + offset, chain[s]);
        }
    }
    for (std::size_t s = 0; s < count; ++s) {
        store(parts[s].chain, chain[s]);
    }
}

}  // namespace

void expand_key(const std::uint8_t* key, RoundKeys& keys) noexcept
{
    __m128i even = load(key);
    __m128i odd = load(key + 16);
    store(keys.bytes[0], even);
    store(keys.bytes[1], odd);
    next_pair<0x01>(even, odd, keys, 2);
    next_pair<0x02>(even, odd, keys, 4);
    next_pair<0x04>(even, odd, keys, 6);
    next_pair<0x08>(even, odd, keys, 8);
    next_pair<0x10>(even, odd, keys, 10);
    next_pair<0x20>(even, odd, keys, 12);
    // The fifteenth round key is the last: only the even half of a step.
    even = next_key(even, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(odd, 0x40), 0xff));
    store(keys.bytes[14], even);
}

void encrypt(const StreamPart* parts, std::size_t count, std::size_t blocks,
             PairedRoundKeys&) noexcept
{
    switch (count) {
    case 1:
        return encrypt_streams<1>(parts, blocks);
    case 2:
        return encrypt_streams<2>(parts, blocks);
    case 3:
        return encrypt_streams<3>(parts, blocks);
    default:
        return encrypt_streams<4>(parts, blocks);
    }
}

}  // namespace quillfen::aes_streams::aes_ni

#else

#include <cstdlib>

// Never called: the way is not usable in a build without this folder's code.
namespace quillfen::aes_streams::aes_ni {
void expand_key(const std::uint8_t*, RoundKeys&) noexcept
{
    std::abort();
}
void encrypt(const StreamPart*, std::size_t, std::size_t, PairedRoundKeys&) noexcept
{
    std::abort();
}
}  // namespace quillfen::aes_streams::aes_ni

#endif
