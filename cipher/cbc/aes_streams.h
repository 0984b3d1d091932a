#pragma once
// AES-256 on AES-NI and VAES for several CBC streams side by side: the key
// expansion and the encryption of a run of blocks in up to 4 streams (AES-NI)
// or 8 (VAES, two streams to a 256-bit register). Internal to the cipher
// layer; aes_cbc_interleaved.h is the interface. Compiled where
// QUILLFEN_AES_STREAMS is defined (see processor_code.h); call only where
// cpu_features() has AES-NI, and VAES for encrypt_vaes.

#include <cstddef>
#include <cstdint>

#include "cipher/processor_code.h"

namespace quillfen::aes_streams {

inline constexpr std::size_t rounds = 14;
inline constexpr std::size_t aes_ni_width = 4;
inline constexpr std::size_t vaes_width = 8;

struct RoundKeys {
    alignas(16) std::uint8_t bytes[rounds + 1][16];
};

// One stream's part of a run: `blocks` blocks from `in` to `out` (which may
// be the same), under `keys`, carrying on from the 16-byte `chain` (the IV,
// then the last ciphertext block), which is updated.
struct StreamPart {
    const std::uint8_t* in;
    std::uint8_t* out;
    const RoundKeys* keys;
    std::uint8_t* chain;
};

// Two streams' round keys side by side, as the VAES way loads them into its
// 256-bit registers. The caller holds them, with its key schedules, so that
// they are kept and wiped as those are.
struct PairedRoundKeys {
    alignas(32) std::uint8_t bytes[vaes_width / 2][rounds + 1][32];
};

#ifdef QUILLFEN_AES_STREAMS
void expand_key(const std::uint8_t* key, RoundKeys& keys) noexcept;
// `count` parts (1 to the width), each `blocks` blocks long.
void encrypt_aes_ni(const StreamPart* parts, std::size_t count, std::size_t blocks) noexcept;
void encrypt_vaes(const StreamPart* parts, std::size_t count, std::size_t blocks,
                  PairedRoundKeys& paired) noexcept;
#endif

}  // namespace quillfen::aes_streams
