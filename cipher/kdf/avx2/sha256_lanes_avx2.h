#pragma once
// Eight keys' chains at once in AVX2 registers: the code of the way avx2_lanes
// (key_ways.cpp). Built where this folder's CMakeLists.txt says; call only
// where compiled and where cpu_features() has AVX2. `words` is laid
// out as sha256_lanes_kernels.h says, for 8 lanes.

#include <cstdint>

namespace quillfen::sha256_lanes::avx2 {

// Whether this build has the code: 1 or 0 from this folder's CMakeLists.txt.
inline constexpr bool compiled = QUILLFEN_KDF_AVX2 != 0;

inline constexpr unsigned lanes = 8;

void pbkdf2_chains(std::uint32_t* words, unsigned further) noexcept;

}  // namespace quillfen::sha256_lanes::avx2
