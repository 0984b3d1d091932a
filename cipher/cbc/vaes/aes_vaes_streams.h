#pragma once
// AES-256 on VAES: the way vaes, up to eight CBC streams side by side, two to
// a 256-bit register (aes_cbc_interleaved.cpp), on round keys from
// aes_ni::expand_key. Built where this folder's CMakeLists.txt says; call
// only where compiled and where cpu_features() has VAES with AVX2.

#include "cipher/cbc/aes_streams.h"

#include <cstddef>

namespace quillfen::aes_streams::vaes {

// Whether this build has the code: 1 or 0 from this folder's CMakeLists.txt.
inline constexpr bool compiled = QUILLFEN_CBC_VAES != 0;

inline constexpr std::size_t width = widest;

// A Run.
void encrypt(const StreamPart* parts, std::size_t count, std::size_t blocks,
             PairedRoundKeys& paired) noexcept;

}  // namespace quillfen::aes_streams::vaes
