#pragma once
// SHA-256 compression on the x86 SHA extensions. Only for processors where
// cpu_has_sha_extensions() is true; compiled only where QUILLFEN_SHA256_SHANI
// is defined (see processor_code.h).
//
// A state is sha256::State: the digest's words are the message words of the
// following block, so the hot loop never converts to bytes and back.

#include <cstddef>
#include <cstdint>

#include "cipher/kdf/sha256_constants.h"
#include "cipher/processor_code.h"

namespace quillfen::sha256_shani {

using sha256::State;

#ifdef QUILLFEN_SHA256_SHANI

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

#endif

}  // namespace quillfen::sha256_shani
