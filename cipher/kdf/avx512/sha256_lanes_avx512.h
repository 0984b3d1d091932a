#pragma once
// Sixteen keys' chains at once in AVX-512 registers: the code of the way avx512_lanes
// (key_ways.cpp). Built where this folder's CMakeLists.txt says; call only
// where compiled and where cpu_features() has AVX-512F and VL. `words` is laid
// out as sha256_lanes_kernels.h says, for 16 lanes.

#include <cstdint>

namespace quillfen::sha256_lanes::avx512 {

// Whether this build has the code: 1 or 0 from this folder's CMakeLists.txt.
inline constexpr bool compiled = QUILLFEN_KDF_AVX512 != 0;

inline constexpr unsigned lanes = 16;

void pbkdf2_chains(std::uint32_t* words, unsigned further) noexcept;

}  // namespace quillfen::sha256_lanes::avx512
