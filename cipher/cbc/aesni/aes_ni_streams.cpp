// CBC encryption is one dependent chain per stream: a block cannot start
// before the one before it has left the last round. Several streams' chains
// in flight at once fill the AES units' pipeline instead, one round of every
// stream after another.

#include "cipher/cbc/aes_streams.h"

#ifdef QUILLFEN_AES_STREAMS

#include <immintrin.h>

// Only functions marked for these instructions may use them, so the rest of
// the program stays runnable on any x86 processor.
#define QUILLFEN_AES_CODE __attribute__((target("aes,sse4.1")))
#define QUILLFEN_VAES_CODE __attribute__((target("aes,avx2,vaes")))
#define QUILLFEN_AES_STEP __attribute__((target("aes,sse4.1"), always_inline)) inline

namespace quillfen::aes_streams {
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
QUILLFEN_AES_CODE void encrypt_streams(const StreamPart* parts, std::size_t blocks) noexcept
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

// Streams 2p and 2p + 1 share register p; an odd stream out is paired with
// itself and the upper half's results are dropped.
template <std::size_t pairs>
QUILLFEN_VAES_CODE void encrypt_stream_pairs(const StreamPart* parts, std::size_t count,
                                             std::size_t blocks, PairedRoundKeys& paired) noexcept
{
    // __m256i may alias any bytes.
    __m256i(*const keys)[rounds + 1] = reinterpret_cast<__m256i(*)[rounds + 1]>(paired.bytes);
    __m256i chain[pairs];
    const std::uint8_t* low_in[pairs];
    const std::uint8_t* high_in[pairs];
    std::uint8_t* low_out[pairs];
    std::uint8_t* high_out[pairs];
    for (std::size_t p = 0; p < pairs; ++p) {
        const StreamPart& low = parts[2 * p];
        const bool alone = 2 * p + 1 >= count;
        const StreamPart& high = alone ? low : parts[2 * p + 1];
        for (std::size_t round = 0; round <= rounds; ++round) {
            keys[p][round] =
                _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high.keys->bytes[round]),
                                    reinterpret_cast<const __m128i*>(low.keys->bytes[round]));
        }
        chain[p] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high.chain),
                                       reinterpret_cast<const __m128i*>(low.chain));
        low_in[p] = low.in;
        high_in[p] = high.in;
        low_out[p] = low.out;
        high_out[p] = alone ? nullptr : high.out;
    }
    for (std::size_t offset = 0; offset < 16 * blocks; offset += 16) {
        for (std::size_t p = 0; p < pairs; ++p) {
            const __m256i plain =
                _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high_in[p] + offset),
                                    reinterpret_cast<const __m128i*>(low_in[p] + offset));
            chain[p] = _mm256_xor_si256(_mm256_xor_si256(chain[p], plain), keys[p][0]);
        }
        for (std::size_t round = 1; round < rounds; ++round) {
            for (std::size_t p = 0; p < pairs; ++p) {
                chain[p] = _mm256_aesenc_epi128(chain[p], keys[p][round]);
            }
        }
        for (std::size_t p = 0; p < pairs; ++p) {
            chain[p] = _mm256_aesenclast_epi128(chain[p], keys[p][rounds]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(low_out[p] + offset),
                             _mm256_castsi256_si128(chain[p]));
            if (high_out[p] != nullptr) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(high_out[p] + offset),
                                 _mm256_extracti128_si256(chain[p], 1));
            }
        }
    }
    for (std::size_t p = 0; p < pairs; ++p) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(parts[2 * p].chain),
                         _mm256_castsi256_si128(chain[p]));
        if (high_out[p] != nullptr) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(parts[2 * p + 1].chain),
                             _mm256_extracti128_si256(chain[p], 1));
        }
    }
}

}  // namespace

QUILLFEN_AES_CODE void expand_key(const std::uint8_t* key, RoundKeys& keys) noexcept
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

void encrypt_aes_ni(const StreamPart* parts, std::size_t count, std::size_t blocks) noexcept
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

void encrypt_vaes(const StreamPart* parts, std::size_t count, std::size_t blocks,
                  PairedRoundKeys& paired) noexcept
{
    switch ((count + 1) / 2) {
    case 1:
        return encrypt_stream_pairs<1>(parts, count, blocks, paired);
    case 2:
        return encrypt_stream_pairs<2>(parts, count, blocks, paired);
    case 3:
        return encrypt_stream_pairs<3>(parts, count, blocks, paired);
    default:
        return encrypt_stream_pairs<4>(parts, count, blocks, paired);
    }
}

}  // namespace quillfen::aes_streams

#endif
