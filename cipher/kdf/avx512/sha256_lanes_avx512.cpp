// Sixteen keys' chains at once in AVX-512 registers. This file alone is
// compiled with AVX-512F and VL enabled (see this folder's CMakeLists.txt); it includes
// nothing else that could be compiled into the rest of the program with
// those instructions. Rotations and the three-input logic functions are one
// instruction each here.

#include "cipher/kdf/avx512/sha256_lanes_avx512.h"

#if QUILLFEN_KDF_AVX512

#include "cipher/kdf/sha256_lanes.h"

// GCC 12's own AVX-512 header trips its uninitialised-use warning (a
// compiler bug: its intrinsics start from an undefined register on purpose).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

namespace quillfen::sha256_lanes {
namespace {

struct Avx512 {
    using Vec = __m512i;
    static constexpr unsigned lanes = avx512::lanes;

    static Vec load(const std::uint32_t* words) { return _mm512_loadu_si512(words); }
    static void store(std::uint32_t* words, Vec v) { _mm512_storeu_si512(words, v); }
    static Vec set1(std::uint32_t word) { return _mm512_set1_epi32(static_cast<int>(word)); }
    static Vec add(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
    static Vec xor3(Vec a, Vec b, Vec c) { return _mm512_ternarylogic_epi32(a, b, c, 0x96); }
    template <int n>
    static Vec ror(Vec v)
    {
        return _mm512_ror_epi32(v, n);
    }
    template <int n>
    static Vec shr(Vec v)
    {
        return _mm512_srli_epi32(v, n);
    }
    // Truth tables over (g, e, f) and (a, b, c): choose and majority. The
    // instruction overwrites its first operand, so the choose takes g first,
    // the one of its inputs that sha256_lanes.h leaves needed by nothing else.
    static constexpr bool choose_overwrites_g = true;
    static Vec ch(Vec e, Vec f, Vec g) { return _mm512_ternarylogic_epi32(g, e, f, 0xB8); }
    static Vec maj(Vec a, Vec b, Vec c) { return _mm512_ternarylogic_epi32(a, b, c, 0xE8); }
};

}  // namespace

void avx512::pbkdf2_chains(std::uint32_t* words, unsigned further) noexcept
{
    Chain<Avx512>::run(words, further);
}

}  // namespace quillfen::sha256_lanes

#else

#include <cstdlib>

// Never called: the way is not usable in a build without this folder's code.
void quillfen::sha256_lanes::avx512::pbkdf2_chains(std::uint32_t*, unsigned) noexcept
{
    std::abort();
}

#endif
