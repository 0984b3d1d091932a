#pragma once
// AES-256 on AES-NI: the key expansion of both x86 ways and the way aes_ni,
// up to four CBC streams side by side (aes_cbc_interleaved.cpp). Built where
// this folder's CMakeLists.txt says; call only where compiled and where
// cpu_features() has AES-NI.

#include "cipher/cbc/aes_streams.h"

#include <cstddef>
#include <cstdint>

namespace quillfen::aes_streams::aes_ni {

// Whether this build has the code: 1 or 0 from this folder's CMakeLists.txt.
inline constexpr bool compiled = QUILLFEN_CBC_AESNI != 0;

inline constexpr std::size_t width = 4;

void expand_key(const std::uint8_t* key, RoundKeys& keys) noexcept;
// A Run; `paired` is not used.
void encrypt(const StreamPart* parts, std::size_t count, std::size_t blocks,
             PairedRoundKeys& paired) noexcept;

}  // namespace quillfen::aes_streams::aes_ni
