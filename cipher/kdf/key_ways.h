#pragma once
// The keys of several files at once. Each key is the format's PBKDF2-HMAC-
// SHA256 of its own password and salt, exactly as generate_key gives it; the
// processor's SHA and vector units run several keys' chains side by side,
// which costs little more time than one.
//
// The ways, by what the processor has:
//   sha_extensions_pair  two chains interleaved on the SHA extensions
//   avx512_lanes         16 keys in AVX-512 registers, from 14 pending keys
//   avx2_lanes           8 keys in AVX2 registers, for processors without SHA extensions
//   sha_extensions       one chain on the SHA extensions
//   openssl              OpenSSL's SHA-256, one key at a time; everywhere
// Before its first use, each way must give a known answer in all its lanes;
// a way that does not is never used again and OpenSSL derives instead
// (key_way_checks.h, with the ways' single runs, for tests and the bench).

#include "cipher/secure_buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace quillfen {

struct KeyRequest {
    std::string_view password;
    std::span<const std::uint8_t> salt;
};

enum class KeyWay { openssl, sha_extensions, sha_extensions_pair, avx2_lanes, avx512_lanes };
inline constexpr std::array all_key_ways = {KeyWay::openssl, KeyWay::sha_extensions,
                                            KeyWay::sha_extensions_pair, KeyWay::avx2_lanes,
                                            KeyWay::avx512_lanes};

// The most keys one run of any way derives (AVX-512's sixteen lanes).
inline constexpr std::size_t widest_key_way_width = 16;

std::string_view key_way_name(KeyWay way) noexcept;
// How many keys one run of the way derives at once.
std::size_t key_way_width(KeyWay way) noexcept;
// True when this build has the way and this processor can run it.
bool key_way_usable(KeyWay way) noexcept;
// The way derive_keys takes next with this many keys still pending (≥ 1).
KeyWay key_way_for(std::size_t pending) noexcept;
// The same choice on a processor that can run just the `usable` ways.
KeyWay key_way_for(std::size_t pending, std::span<const KeyWay> usable) noexcept;

// The 32-byte keys of the requests at the format's 100,000 iterations, in
// the requests' order. Throws CipherError when an input is too long or
// OpenSSL fails.
std::vector<SecureBuffer> derive_keys(std::span<const KeyRequest> requests);

// The same, calling `between_runs` between one run of a way and the next, so
// that a caller can keep a window alive while many keys are derived (16 keys
// one after another on OpenSSL take about a third of a second).
std::vector<SecureBuffer> derive_keys(std::span<const KeyRequest> requests,
                                      const std::function<void()>& between_runs);

}  // namespace quillfen
