#pragma once
// What every way of computing PBKDF2-HMAC-SHA256 in this program shares:
// HMAC's key block and pads, the big-endian index of an output block, the
// byte order of a digest and a guard that wipes a block's secrets however
// the block ends. Internal to the cipher layer.

#include "cipher/kdf/sha256_constants.h"
#include "cipher/secret_memory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace quillfen::pbkdf2_hmac {

using sha256::block_bytes;
using sha256::digest_bytes;
inline constexpr std::uint8_t inner_pad_byte = 0x36;
inline constexpr std::uint8_t outer_pad_byte = 0x5c;

using Block = std::array<std::uint8_t, block_bytes>;
using Digest = std::array<std::uint8_t, digest_bytes>;

// Wipes the objects it was given when it goes, a throw included. The objects
// must outlive it: declare them first.
template <typename... Secrets>
class WipeOnExit {
public:
    static_assert((std::is_trivially_copyable_v<Secrets> && ...));
    explicit WipeOnExit(Secrets&... secrets) noexcept : secrets_(secrets...) {}
    ~WipeOnExit()
    {
        std::apply([](auto&... secret) { (wipe_memory(&secret, sizeof secret), ...); }, secrets_);
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::tuple<Secrets&...> secrets_;
};

inline std::span<const std::uint8_t> password_bytes(std::string_view password) noexcept
{
    return {reinterpret_cast<const std::uint8_t*>(password.data()), password.size()};
}

// HMAC's key block: the password padded with zeros, or its SHA-256 where it
// is longer than a block. `sha256(bytes, digest)` hashes with the caller's
// own compression.
template <typename Sha256>
void make_key_block(std::string_view password, Block& key_block, Sha256&& sha256)
{
    key_block.fill(0);
    const auto bytes = password_bytes(password);
    if (bytes.size() > block_bytes) {
        Digest hashed;
        const WipeOnExit wipe(hashed);
        sha256(bytes, hashed);
        std::memcpy(key_block.data(), hashed.data(), hashed.size());
    } else if (!bytes.empty()) {
        std::memcpy(key_block.data(), bytes.data(), bytes.size());
    }
}

// HMAC's key block and the pad made from it, held in the locked memory of
// secrets while the keyed states are made; wiped when they go.
struct KeyBlockAndPad : InSecretMemory<> {
    Block key_block{};
    Block pad{};
};

// The key block XOR the ipad or opad byte: the first block HMAC hashes.
inline void make_pad(const Block& key_block, std::uint8_t pad_byte, Block& pad) noexcept
{
    for (std::size_t i = 0; i < block_bytes; ++i) {
        pad[i] = key_block[i] ^ pad_byte;
    }
}

// The index of output block `index` (from 1) as PBKDF2 appends it to the salt.
constexpr std::array<std::uint8_t, 4> big_endian_index(std::uint32_t index) noexcept
{
    return {static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
}

// SHA-256's padding of the message's last `filled` bytes, in `block`, for a
// message of `total_bytes` in all: the end marker, zeros and the length in
// bits, over one more block when the length no longer fits. `compress(block)`
// is the caller's own compression.
template <typename Compress>
void finish_message(Block& block, std::size_t filled, std::uint64_t total_bytes,
                    Compress&& compress)
{
    block[filled++] = sha256::end_of_message;
    if (filled > block_bytes - sha256::length_bytes) {
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(filled), block.end(), 0);
        compress(block);
        filled = 0;
    }
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(filled),
              block.end() - static_cast<std::ptrdiff_t>(sha256::length_bytes), 0);
    const std::uint64_t bits = total_bytes * 8;
    for (std::size_t i = 0; i < sha256::length_bytes; ++i) {
        block[block_bytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    compress(block);
}

// A SHA-256 state's words as the digest's bytes, each word big-endian.
inline void words_to_bytes(const sha256::State& words, std::uint8_t* bytes) noexcept
{
    for (const std::uint32_t word : words) {
        *bytes++ = static_cast<std::uint8_t>(word >> 24);
        *bytes++ = static_cast<std::uint8_t>(word >> 16);
        *bytes++ = static_cast<std::uint8_t>(word >> 8);
        *bytes++ = static_cast<std::uint8_t>(word);
    }
}

}  // namespace quillfen::pbkdf2_hmac
