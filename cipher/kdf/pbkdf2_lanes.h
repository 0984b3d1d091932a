#pragma once
// The pieces of PBKDF2-HMAC-SHA256 that the ways deriving several 32-byte
// keys at once share. Internal to the cipher layer (see key_ways.h).
//
// A key is one output block: U1 = HMAC(password, salt || 00 00 00 01), then
// U(j+1) = HMAC(password, U(j)), and the key is the XOR of them all. Each
// HMAC of a 32-byte U is two compressions starting from the keyed states,
// so a lane is just those two states and the running U.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillfen::pbkdf2_lanes {

using Words = std::array<std::uint32_t, 8>;

// One key's chain. Wiped when it goes.
struct Lane {
    Words inner{};  // after HMAC's ipad key block
    Words outer{};  // after HMAC's opad key block
    Words u{};      // U1 after start_lane; the key's words after a run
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
// leave the rest of the registers idle. Call only where usable.
inline constexpr std::size_t sha_pair_width = 2;
inline constexpr std::size_t avx2_width = 8;
inline constexpr std::size_t avx512_width = 16;
void run_sha_extensions_pair(std::span<Lane> lanes, unsigned further);
void run_avx2(std::span<Lane> lanes, unsigned further);
void run_avx512(std::span<Lane> lanes, unsigned further);

// Whether this build has each and this processor can run it.
bool sha_extensions_pair_usable() noexcept;
bool avx2_usable() noexcept;
bool avx512_usable() noexcept;

}  // namespace quillfen::pbkdf2_lanes
