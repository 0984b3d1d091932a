// Eight keys' chains at once in AVX2 registers. This file alone is compiled
// with AVX2 enabled (see this folder's CMakeLists.txt); it includes nothing else that could
// be compiled into the rest of the program with those instructions.

#include "cipher/kdf/avx2/sha256_lanes_avx2.h"

#if QUILLFEN_KDF_AVX2

#include "cipher/kdf/sha256_lanes.h"

#include <immintrin.h>

namespace quillfen::sha256_lanes {
namespace {

struct Avx2 {
    using Vec = __m256i;
    static constexpr unsigned lanes = avx2::lanes;

    static Vec load(const std::uint32_t* words)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    }
    static void store(std::uint32_t* words, Vec v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), v);
    }
    static Vec set1(std::uint32_t word) { return _mm256_set1_epi32(static_cast<int>(word)); }
    static Vec add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
    static Vec xor3(Vec a, Vec b, Vec c) { return _mm256_xor_si256(_mm256_xor_si256(a, b), c); }
    template <int n>
    static Vec ror(Vec v)
    {
        return _mm256_or_si256(_mm256_srli_epi32(v, n), _mm256_slli_epi32(v, 32 - n));
    }
    template <int n>
    static Vec shr(Vec v)
    {
        return _mm256_srli_epi32(v, n);
    }
    static constexpr bool choose_overwrites_g = false;
    // (e & f) ^ (~e & g), as g ^ (e & (f ^ g)).
    static Vec ch(Vec e, Vec f, Vec g)
    {
        return _mm256_xor_si256(g, _mm256_and_si256(e, _mm256_xor_si256(f, g)));
    }
    // The majority, as b ^ ((a ^ b) & (b ^ c)).
    static Vec maj(Vec a, Vec b, Vec c)
    {
        return _mm256_xor_si256(b,
                                _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(b, c)));
    }
};

}  // namespace

void avx2::pbkdf2_chains(std::uint32_t* words, unsigned further) noexcept
{
    Chain<Avx2>::run(words, further);
}

}  // namespace quillfen::sha256_lanes

#else

#include <cstdlib>

// Never called: the way is not usable in a build without this folder's code.
void quillfen::sha256_lanes::avx2::pbkdf2_chains(std::uint32_t*, unsigned) noexcept
{
    std::abort();
}

#endif
