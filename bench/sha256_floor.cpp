#include "bench/sha256_floor.h"

#include "cipher/cpu_features.h"
#include "cipher/kdf/sha256_constants.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define QUILLFEN_X86 1
#endif

#ifdef QUILLFEN_X86
#include <immintrin.h>
#endif

#if defined(__GNUC__) || defined(__clang__)
#define FLOOR_CODE __attribute__((target("sha,sse4.1")))
// The helpers carry the same target as chain, since always_inline fails when the caller lacks a
// feature the helper needs.
#define FLOOR_STEP __attribute__((target("sha,sse4.1"), always_inline)) inline
#else
#define FLOOR_CODE
#define FLOOR_STEP __forceinline
#endif

namespace quillfen::bench {

#ifdef QUILLFEN_X86
namespace {

using sha256::round_constants;

// One block of message bytes, read afresh by every compression.
alignas(16) constexpr std::uint8_t block[64] = {
    'q', 'u', 'i', 'l', 'l', 'f', 'e', 'n', ' ', 'f', 'l', 'o', 'o', 'r', 0x80, 0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    0x70,
};

FLOOR_STEP void two_double_rounds(__m128i& abef, __m128i& cdgh, __m128i words, int group)
{
    // Group 15 reads constants 60 to 63. The aligned load needs the table on a 16-byte boundary.
    const __m128i wk = _mm_add_epi32(
        words, _mm_load_si128(reinterpret_cast<const __m128i*>(round_constants + 4 * group)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
    // Each rnds2 uses only the low two words, so 0x0E brings the upper two down; the state halves
    // swap roles between the calls.
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
}

FLOOR_STEP __m128i schedule(__m128i a, __m128i b, __m128i c, __m128i d)
{
    // Takes the last sixteen words, oldest in a, and returns the next four. The alignr picks the
    // words seven places back.
    return _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(a, b), _mm_alignr_epi8(d, c, 4)),
                                d);
}

FLOOR_CODE std::uint32_t chain(unsigned compressions) noexcept
{
    // Reverses the bytes within each 32-bit word: "quil" loads as 0x6c697571 and becomes
    // 0x7175696c.
    const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // Any starting state serves; these are SHA-256's own, in ABEF/CDGH order.
    __m128i abef = _mm_set_epi32(0x6a09e667, static_cast<int>(0xbb67ae85u), 0x510e527f,
                                 static_cast<int>(0x9b05688cu));
    __m128i cdgh = _mm_set_epi32(0x3c6ef372, static_cast<int>(0xa54ff53au), 0x1f83d9ab, 0x5be0cd19);
    for (; compressions != 0; --compressions) {
        const __m128i* const words = reinterpret_cast<const __m128i*>(block);
        __m128i w0 = _mm_shuffle_epi8(_mm_load_si128(words), big_endian);
        __m128i w1 = _mm_shuffle_epi8(_mm_load_si128(words + 1), big_endian);
        __m128i w2 = _mm_shuffle_epi8(_mm_load_si128(words + 2), big_endian);
        __m128i w3 = _mm_shuffle_epi8(_mm_load_si128(words + 3), big_endian);
        __m128i a = abef;
        __m128i c = cdgh;
        two_double_rounds(a, c, w0, 0);
        two_double_rounds(a, c, w1, 1);
        two_double_rounds(a, c, w2, 2);
        two_double_rounds(a, c, w3, 3);
        for (int group = 4; group < 16; group += 4) {
            // Overwrites the oldest four words, and the following calls rely on that, so their
            // order is fixed.
            w0 = schedule(w0, w1, w2, w3);
            two_double_rounds(a, c, w0, group);
            w1 = schedule(w1, w2, w3, w0);
            two_double_rounds(a, c, w1, group + 1);
            w2 = schedule(w2, w3, w0, w1);
            two_double_rounds(a, c, w2, group + 2);
            w3 = schedule(w3, w0, w1, w2);
            two_double_rounds(a, c, w3, group + 3);
        }
        abef = _mm_add_epi32(abef, a);
        cdgh = _mm_add_epi32(cdgh, c);
    }
    // Mixes both halves, so that the result depends on each of them.
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(abef, cdgh)));
}

}  // namespace

bool sha256_floor_available() noexcept
{
    return cpu_has_sha_extensions();
}

std::uint32_t sha256_floor_chain(unsigned compressions) noexcept
{
    return chain(compressions);
}

#else

bool sha256_floor_available() noexcept
{
    return false;
}

std::uint32_t sha256_floor_chain(unsigned) noexcept
{
    return 0;
}

#endif

}  // namespace quillfen::bench
