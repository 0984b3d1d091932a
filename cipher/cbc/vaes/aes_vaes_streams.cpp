// Two CBC streams to a 256-bit register: VAES runs AES's rounds on both
// halves at once, so eight streams' chains are in flight in four registers.
//
// This file alone is compiled for VAES and AVX2 (see this folder's
// CMakeLists.txt); it includes nothing but the intrinsics, so no code shared
// with the rest of the program is compiled with those instructions.

#include "cipher/cbc/vaes/aes_vaes_streams.h"

#if QUILLFEN_CBC_VAES

#include <immintrin.h>

namespace quillfen::aes_streams::vaes {
namespace {

// Streams 2p and 2p + 1 share register p; an odd stream out is paired with
// itself and the upper half's results are dropped.
template <std::size_t pairs>
void encrypt_stream_pairs(const StreamPart* parts, std::size_t count, std::size_t blocks,
                          PairedRoundKeys& paired) noexcept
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

void encrypt(const StreamPart* parts, std::size_t count, std::size_t blocks,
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

}  // namespace quillfen::aes_streams::vaes

#else

#include <cstdlib>

// Never called: the way is not usable in a build without this folder's code.
void quillfen::aes_streams::vaes::encrypt(const StreamPart*, std::size_t, std::size_t,
                                          PairedRoundKeys&) noexcept
{
    std::abort();
}

#endif
