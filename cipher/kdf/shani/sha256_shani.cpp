// The SHA-256 compression on the x86 SHA extensions. Where the compiler
// takes GCC's flags, this file alone is compiled for SHA and SSE4.1 (see this
// folder's CMakeLists.txt); it includes nothing but the constants and the
// intrinsics, so no code shared with the rest of the program is compiled
// with those instructions.

#include "cipher/kdf/shani/sha256_shani.h"
#include "cipher/kdf/sha256_constants.h"

#if QUILLFEN_KDF_SHANI

#include <immintrin.h>

// The steps are forced inline: a call between rounds would spill the state
// and lengthen the chain.
#if defined(__GNUC__) || defined(__clang__)
#define QUILLFEN_SHA_STEP __attribute__((always_inline)) inline
#else
#define QUILLFEN_SHA_STEP __forceinline
#endif

namespace quillfen::sha256_shani {
namespace {

// The instructions keep the working variables in two registers, ABEF and
// CDGH (A in the highest lane), and the message words four to a register,
// W(i) in the lowest lane.
struct Packed {
    __m128i abef;
    __m128i cdgh;
};

QUILLFEN_SHA_STEP Packed pack(__m128i abcd, __m128i efgh)
{
    const __m128i badc = _mm_shuffle_epi32(abcd, 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(efgh, 0x1B);
    return {_mm_alignr_epi8(badc, hgfe, 8), _mm_blend_epi16(hgfe, badc, 0xF0)};
}

QUILLFEN_SHA_STEP void unpack(Packed packed, __m128i& abcd, __m128i& efgh)
{
    const __m128i abef_reversed = _mm_shuffle_epi32(packed.abef, 0x1B);
    const __m128i ghcd = _mm_shuffle_epi32(packed.cdgh, 0xB1);
    abcd = _mm_blend_epi16(abef_reversed, ghcd, 0xF0);
    efgh = _mm_alignr_epi8(ghcd, abef_reversed, 8);
}

QUILLFEN_SHA_STEP Packed add(Packed a, Packed b)
{
    return {_mm_add_epi32(a.abef, b.abef), _mm_add_epi32(a.cdgh, b.cdgh)};
}

QUILLFEN_SHA_STEP void four_rounds(Packed& s, __m128i words, int group)
{
    const __m128i with_constants = _mm_add_epi32(
        words,
        _mm_load_si128(reinterpret_cast<const __m128i*>(sha256::round_constants + 4 * group)));
    s.cdgh = _mm_sha256rnds2_epu32(s.cdgh, s.abef, with_constants);
    s.abef = _mm_sha256rnds2_epu32(s.abef, s.cdgh, _mm_shuffle_epi32(with_constants, 0x0E));
}

// W(i+16..i+19) from W(i..i+15), held in w0..w3.
QUILLFEN_SHA_STEP __m128i next_words(__m128i w0, __m128i w1, __m128i w2, __m128i w3)
{
    const __m128i w9_to_12 = _mm_alignr_epi8(w3, w2, 4);
    return _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), w9_to_12), w3);
}

// The 64 rounds of one block, without the final addition of the state.
QUILLFEN_SHA_STEP Packed rounds(Packed s, __m128i w0, __m128i w1, __m128i w2, __m128i w3)
{
    four_rounds(s, w0, 0);
    four_rounds(s, w1, 1);
    four_rounds(s, w2, 2);
    four_rounds(s, w3, 3);
    for (int group = 4; group < 16; group += 4) {
        w0 = next_words(w0, w1, w2, w3);
        four_rounds(s, w0, group);
        w1 = next_words(w1, w2, w3, w0);
        four_rounds(s, w1, group + 1);
        w2 = next_words(w2, w3, w0, w1);
        four_rounds(s, w2, group + 2);
        w3 = next_words(w3, w0, w1, w2);
        four_rounds(s, w3, group + 3);
    }
    return s;
}

// The 64 rounds of two independent blocks, step by step side by side, so
// that each round of one fills the other's latency.
struct Words {
    __m128i w0, w1, w2, w3;
};

QUILLFEN_SHA_STEP void rounds_pair(Packed& a, Words wa, Packed& b, Words wb)
{
    four_rounds(a, wa.w0, 0);
    four_rounds(b, wb.w0, 0);
    four_rounds(a, wa.w1, 1);
    four_rounds(b, wb.w1, 1);
    four_rounds(a, wa.w2, 2);
    four_rounds(b, wb.w2, 2);
    four_rounds(a, wa.w3, 3);
    four_rounds(b, wb.w3, 3);
    for (int group = 4; group < 16; group += 4) {
        wa.w0 = next_words(wa.w0, wa.w1, wa.w2, wa.w3);
        wb.w0 = next_words(wb.w0, wb.w1, wb.w2, wb.w3);
        four_rounds(a, wa.w0, group);
        four_rounds(b, wb.w0, group);
        wa.w1 = next_words(wa.w1, wa.w2, wa.w3, wa.w0);
        wb.w1 = next_words(wb.w1, wb.w2, wb.w3, wb.w0);
        four_rounds(a, wa.w1, group + 1);
        four_rounds(b, wb.w1, group + 1);
        wa.w2 = next_words(wa.w2, wa.w3, wa.w0, wa.w1);
        wb.w2 = next_words(wb.w2, wb.w3, wb.w0, wb.w1);
        four_rounds(a, wa.w2, group + 2);
        four_rounds(b, wb.w2, group + 2);
        wa.w3 = next_words(wa.w3, wa.w0, wa.w1, wa.w2);
        wb.w3 = next_words(wb.w3, wb.w0, wb.w1, wb.w2);
        four_rounds(a, wa.w3, group + 3);
        four_rounds(b, wb.w3, group + 3);
    }
}

QUILLFEN_SHA_STEP __m128i load(const std::uint32_t* words)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}

QUILLFEN_SHA_STEP void store(std::uint32_t* words, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value);
}

// Four message words from 16 bytes; message bytes are big-endian words.
QUILLFEN_SHA_STEP __m128i load_message(const std::uint8_t* bytes)
{
    const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), big_endian);
}

}  // namespace

void compress(State& state, const std::uint8_t* blocks, std::size_t block_count) noexcept
{
    Packed s = pack(load(state.data()), load(state.data() + 4));
    for (; block_count != 0; --block_count, blocks += 64) {
        s = add(s, rounds(s, load_message(blocks), load_message(blocks + 16),
                          load_message(blocks + 32), load_message(blocks + 48)));
    }
    __m128i abcd, efgh;
    unpack(s, abcd, efgh);
    store(state.data(), abcd);
    store(state.data() + 4, efgh);
}

void pbkdf2_chain(const State& inner, const State& outer, State& u,
                  unsigned further_iterations) noexcept
{
    const Packed inner_state = pack(load(inner.data()), load(inner.data() + 4));
    const Packed outer_state = pack(load(outer.data()), load(outer.data() + 4));
    // Both hashes of an iteration take a 32-byte message after a 64-byte key
    // block, so their second block is always the message, 0x80, zeros and the
    // length in bits: (64 + 32) * 8.
    const __m128i padding = _mm_set_epi32(0, 0, 0, static_cast<int>(sha256::digest_end_word));
    const __m128i length =
        _mm_set_epi32(static_cast<int>(sha256::digest_after_key_block_bits), 0, 0, 0);

    __m128i u_abcd = load(u.data());
    __m128i u_efgh = load(u.data() + 4);
    __m128i sum_abcd = u_abcd;
    __m128i sum_efgh = u_efgh;
    for (; further_iterations != 0; --further_iterations) {
        unpack(add(inner_state, rounds(inner_state, u_abcd, u_efgh, padding, length)), u_abcd,
               u_efgh);
        unpack(add(outer_state, rounds(outer_state, u_abcd, u_efgh, padding, length)), u_abcd,
               u_efgh);
        sum_abcd = _mm_xor_si128(sum_abcd, u_abcd);
        sum_efgh = _mm_xor_si128(sum_efgh, u_efgh);
    }
    store(u.data(), sum_abcd);
    store(u.data() + 4, sum_efgh);
}

void pbkdf2_chain_pair(const State inner[2], const State outer[2], State u[2],
                       unsigned further_iterations) noexcept
{
    const Packed inner_a = pack(load(inner[0].data()), load(inner[0].data() + 4));
    const Packed inner_b = pack(load(inner[1].data()), load(inner[1].data() + 4));
    const Packed outer_a = pack(load(outer[0].data()), load(outer[0].data() + 4));
    const Packed outer_b = pack(load(outer[1].data()), load(outer[1].data() + 4));
    const __m128i padding = _mm_set_epi32(0, 0, 0, static_cast<int>(sha256::digest_end_word));
    const __m128i length =
        _mm_set_epi32(static_cast<int>(sha256::digest_after_key_block_bits), 0, 0, 0);

    __m128i a_abcd = load(u[0].data()), a_efgh = load(u[0].data() + 4);
    __m128i b_abcd = load(u[1].data()), b_efgh = load(u[1].data() + 4);
    __m128i a_sum_abcd = a_abcd, a_sum_efgh = a_efgh;
    __m128i b_sum_abcd = b_abcd, b_sum_efgh = b_efgh;
    for (; further_iterations != 0; --further_iterations) {
        Packed a = inner_a;
        Packed b = inner_b;
        rounds_pair(a, {a_abcd, a_efgh, padding, length}, b, {b_abcd, b_efgh, padding, length});
        unpack(add(inner_a, a), a_abcd, a_efgh);
        unpack(add(inner_b, b), b_abcd, b_efgh);
        a = outer_a;
        b = outer_b;
        rounds_pair(a, {a_abcd, a_efgh, padding, length}, b, {b_abcd, b_efgh, padding, length});
        unpack(add(outer_a, a), a_abcd, a_efgh);
        unpack(add(outer_b, b), b_abcd, b_efgh);
        a_sum_abcd = _mm_xor_si128(a_sum_abcd, a_abcd);
        a_sum_efgh = _mm_xor_si128(a_sum_efgh, a_efgh);
        b_sum_abcd = _mm_xor_si128(b_sum_abcd, b_abcd);
        b_sum_efgh = _mm_xor_si128(b_sum_efgh, b_efgh);
    }
    store(u[0].data(), a_sum_abcd);
    store(u[0].data() + 4, a_sum_efgh);
    store(u[1].data(), b_sum_abcd);
    store(u[1].data() + 4, b_sum_efgh);
}

}  // namespace quillfen::sha256_shani

#else

#include <cstdlib>

// Never called: the way is not usable in a build without this folder's code.
namespace quillfen::sha256_shani {
void compress(State&, const std::uint8_t*, std::size_t) noexcept
{
    std::abort();
}
void pbkdf2_chain(const State&, const State&, State&, unsigned) noexcept
{
    std::abort();
}
void pbkdf2_chain_pair(const State[2], const State[2], State[2], unsigned) noexcept
{
    std::abort();
}
}  // namespace quillfen::sha256_shani

#endif
