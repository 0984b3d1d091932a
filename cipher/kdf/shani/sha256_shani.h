#pragma once
// SHA-256 compression on the x86 SHA extensions, the code of the ways
// sha_extensions and sha_extensions_pair (key_ways.cpp). Built where this
// folder's CMakeLists.txt says; call only where compiled and where
// cpu_features() has the SHA extensions.
//
// A state is sha256::State: the digest's words are the message words of the
// following block, so the hot loop never converts to bytes and back.

#include <cstddef>
#include <cstdint>

#include "cipher/kdf/sha256_constants.h"

namespace quillfen::sha256_shani {

using sha256::State;

// Whether this build has the code: 1 or 0 from this folder's CMakeLists.txt.
inline constexpr bool compiled = QUILLFEN_KDF_SHANI != 0;

// Compresses `block_count` consecutive 64-byte blocks into `state`.
void compress(State& state, const std::uint8_t* blocks, std::size_t block_count) noexcept;

// The chain of one PBKDF2-HMAC-SHA256 output block. `inner` and `outer` are
// the states after HMAC's ipad and opad key blocks. On entry `u` holds U1; on
// return it holds U1 ^ U2 ^ ... ^ U(1 + further_iterations), where each
// U(j+1) is the HMAC of the 32-byte U(j).
void pbkdf2_chain(const State& inner, const State& outer, State& u,
                  unsigned further_iterations) noexcept;

// pbkdf2_chain for two independent keys at once, interleaved.
void pbkdf2_chain_pair(const State inner[2], const State outer[2], State u[2],
                       unsigned further_iterations) noexcept;

}  // namespace quillfen::sha256_shani
