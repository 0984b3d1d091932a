#pragma once
// The pieces of PBKDF2-HMAC-SHA256 that the ways deriving several 32-byte
// keys at once share. Internal to the cipher layer (see key_ways.h).
//
// A key is one output block: U1 = HMAC(password, salt || 00 00 00 01), then
// U(j+1) = HMAC(password, U(j)), and the key is the XOR of them all. Each
// HMAC of a 32-byte U is two compressions starting from the keyed states,
// so a lane is just those two states and the running U.

#include "cipher/kdf/sha256_constants.h"
#include "cipher/kdf/sha256_lanes_kernels.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillfen::pbkdf2_lanes {

// One key's chain: one lane of a way that runs several. Wiped when it goes.
struct Lane {
    sha256::State inner{};  // after HMAC's ipad key block
    sha256::State outer{};  // after HMAC's opad key block
    sha256::State u{};      // U1 after start_lane; the key's words after a run
    Lane() = default;
    ~Lane();
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;
};

// Keyed states and U1 for this password and salt, in portable code: a few
// compressions, against the 200,000 of the chain.
void start_lane(std::string_view password, std::span<const std::uint8_t> salt, Lane& lane);

// The key's 32 bytes from the lane's words.
void lane_key(const Lane& lane, std::span<std::uint8_t, 32> key);

// Each runs `further` iterations on up to its width of lanes; fewer lanes
// leave the rest of the registers idle. Call only where the way is usable.
inline constexpr std::size_t sha_pair_width = 2;
void run_sha_extensions_pair(std::span<Lane> lanes, unsigned further);
// A lane way's kernel (sha256_lanes_kernels.h) of `width` lanes, at most
// sha256_lanes::widest of them.
void run_transposed(std::span<Lane> lanes, unsigned further, unsigned width,
                    sha256_lanes::Kernel kernel);

}  // namespace quillfen::pbkdf2_lanes
