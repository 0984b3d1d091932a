#pragma once
// What the x86 ways of interleaved CBC (aesni/, vaes/) share: AES-256's round
// keys, one stream's part of a run, and the shape of a way's run. Internal to
// the cipher layer; aes_cbc_interleaved.h is the interface.

#include <cstddef>
#include <cstdint>

namespace quillfen::aes_streams {

inline constexpr std::size_t rounds = 14;
// The most streams a way takes at once (VAES's eight).
inline constexpr std::size_t widest = 8;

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
    alignas(32) std::uint8_t bytes[widest / 2][rounds + 1][32];
};

// A way's run: `count` parts (1 to its width), each `blocks` blocks long;
// `paired` is room for the ways that lay keys side by side.
using Run = void (*)(const StreamPart* parts, std::size_t count, std::size_t blocks,
                     PairedRoundKeys& paired) noexcept;

}  // namespace quillfen::aes_streams
