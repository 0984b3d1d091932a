// PBKDF2-HMAC-SHA256 on the SHA extensions. HMAC's keyed states are computed
// once; U1 goes through a small hasher over the same compression; every
// further iteration is exactly two compressions with the padding laid out
// once (sha256_shani::pbkdf2_chain).

#include "cipher/pbkdf2_sha256.h"

#include "cipher/cpu_features.h"
#include "cipher/secure_buffer.h"
#include "cipher/sha256_constants.h"
#include "cipher/sha256_shani.h"

#ifdef QUILLFEN_SHA256_SHANI

#include <algorithm>
#include <array>
#include <cstring>

namespace quillfen::pbkdf2_sha256 {
namespace {

using sha256_shani::State;

constexpr std::size_t block_bytes = 64;
constexpr std::size_t digest_bytes = 32;
using Digest = std::array<std::uint8_t, digest_bytes>;

constexpr State initial_state = sha256::initial_state;

// SHA-256 digests are big-endian: the word 0x01020304 becomes the bytes 01 02 03 04, whatever the
// processor's own byte order. Writes 32 bytes.
void to_bytes(const State& words, std::uint8_t* bytes)
{
    for (const std::uint32_t word : words) {
        *bytes++ = static_cast<std::uint8_t>(word >> 24);
        *bytes++ = static_cast<std::uint8_t>(word >> 16);
        *bytes++ = static_cast<std::uint8_t>(word >> 8);
        *bytes++ = static_cast<std::uint8_t>(word);
    }
}

// SHA-256 of a message given in pieces, continuing from `start`, a state that
// has already absorbed `bytes_before` bytes (HMAC's keyed states: one block).
class Hasher {
public:
    // total_ starts at `bytes_before` because the length in the final padding must count the key
    // block that the starting state already absorbed.
    Hasher(const State& start, std::uint64_t bytes_before) : state_(start), total_(bytes_before) {}
    ~Hasher()
    {
        wipe_memory(state_.data(), sizeof state_);
        wipe_memory(pending_.data(), pending_.size());
    }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    // Between calls pending_ holds fewer than 64 bytes, the tail that did not fill a block.
    // Updates of 70 and then 60 bytes compress one block and keep 6, then take 58 to complete the
    // second block and keep 2.
    void update(std::span<const std::uint8_t> bytes)
    {
        if (bytes.empty()) {
            return;
        }
        total_ += bytes.size();
        if (pending_size_ != 0) {
            const std::size_t taken = std::min(bytes.size(), block_bytes - pending_size_);
            std::memcpy(pending_.data() + pending_size_, bytes.data(), taken);
            pending_size_ += taken;
            bytes = bytes.subspan(taken);
            // The piece was used up without filling the block, so there is nothing to compress
            // yet.
            if (pending_size_ < block_bytes) {
                return;
            }
            sha256_shani::compress(state_, pending_.data(), 1);
            pending_size_ = 0;
        }
        // Whole blocks are compressed straight from the caller's memory, without passing through
        // pending_. This is correct only because pending_ is empty by now.
        const std::size_t whole_blocks = bytes.size() / block_bytes;
        if (whole_blocks != 0) {
            sha256_shani::compress(state_, bytes.data(), whole_blocks);
        }
        bytes = bytes.subspan(whole_blocks * block_bytes);
        if (!bytes.empty()) {
            std::memcpy(pending_.data(), bytes.data(), bytes.size());
            pending_size_ = bytes.size();
        }
    }

    // Pads the message (0x80, zeros, its length in bits) and gives the digest
    // as words.
    void finish(State& digest)
    {
        // For U1 with a 16-byte salt the inner message is 64 + 16 + 4 = 84 bytes, so this is 672.
        // It is taken before padding, which does not count towards the length.
        const std::uint64_t bits = total_ * 8;
        // There is always room for this byte, since update() leaves at most 63 pending.
        pending_[pending_size_++] = 0x80;
        // The last 8 bytes of the final block belong to the length. With 55 bytes pending, the
        // 0x80 makes 56 and the length still fits; with 56 pending it makes 57, so this block is
        // filled with zeros and the length goes into another.
        if (pending_size_ > block_bytes - 8) {
            std::fill(pending_.begin() + static_cast<std::ptrdiff_t>(pending_size_), pending_.end(),
                      0);
            sha256_shani::compress(state_, pending_.data(), 1);
            pending_size_ = 0;
        }
        // Clears bytes left over from earlier blocks, which would otherwise be hashed as padding.
        std::fill(pending_.begin() + static_cast<std::ptrdiff_t>(pending_size_), pending_.end() - 8,
                  0);
        // The length is stored big-endian, lowest byte last: 672 is 0x2A0, so the block ends in 02
        // A0.
        for (std::size_t i = 0; i < 8; ++i) {
            pending_[block_bytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
        sha256_shani::compress(state_, pending_.data(), 1);
        pending_size_ = 0;
        // state_ now includes the padding, so the hasher cannot continue the message after this.
        digest = state_;
    }

private:
    State state_;
    std::uint64_t total_;
    std::array<std::uint8_t, block_bytes> pending_{};
    std::size_t pending_size_ = 0;
};

// HMAC-SHA256's states after its ipad and opad key blocks.
struct KeyedStates {
    State inner = initial_state;
    State outer = initial_state;

    explicit KeyedStates(std::string_view password)
    {
        // Zeroed, so a short password or the 32-byte hash of a long one is followed by the zeros
        // that fill HMAC's key block.
        std::array<std::uint8_t, block_bytes> key_block{};
        const auto password_bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
        if (password_bytes.size() > block_bytes) {
            // HMAC keys longer than a block are replaced by their hash.
            State hashed;
            Hasher hasher(initial_state, 0);
            hasher.update(password_bytes);
            hasher.finish(hashed);
            to_bytes(hashed, key_block.data());
            wipe_memory(hashed.data(), sizeof hashed);
        } else if (!password_bytes.empty()) {
            std::memcpy(key_block.data(), password_bytes.data(), password_bytes.size());
        }
        std::array<std::uint8_t, block_bytes> pad;
        for (std::size_t i = 0; i < block_bytes; ++i) {
            pad[i] = key_block[i] ^ 0x36;
        }
        // Each state absorbs exactly one 64-byte block, which is why first_mac() passes
        // block_bytes to its hashers as the count already absorbed.
        sha256_shani::compress(inner, pad.data(), 1);
        for (std::size_t i = 0; i < block_bytes; ++i) {
            pad[i] = key_block[i] ^ 0x5c;
        }
        sha256_shani::compress(outer, pad.data(), 1);
        // The pad reveals the key block by a single XOR with a known byte, so both are wiped.
        wipe_memory(pad.data(), pad.size());
        wipe_memory(key_block.data(), key_block.size());
    }
    ~KeyedStates()
    {
        wipe_memory(inner.data(), sizeof inner);
        wipe_memory(outer.data(), sizeof outer);
    }
    KeyedStates(const KeyedStates&) = delete;
    KeyedStates& operator=(const KeyedStates&) = delete;
};

// U1 of output block `index`: HMAC(password, salt || index as 4 big-endian bytes).
void first_mac(const KeyedStates& keyed, std::span<const std::uint8_t> salt, std::uint32_t index,
               State& mac)
{
    const std::array<std::uint8_t, 4> big_endian_index = {
        static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
        static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
    // The hasher works on its own copy of the state, leaving `keyed` unchanged for the chain and
    // for later output blocks.
    Hasher inner(keyed.inner, block_bytes);
    inner.update(salt);
    inner.update(big_endian_index);
    State inner_digest;
    inner.finish(inner_digest);
    Digest inner_bytes;
    to_bytes(inner_digest, inner_bytes.data());
    Hasher outer(keyed.outer, block_bytes);
    // The outer message is the 64-byte key block plus the 32-byte inner digest, 96 bytes in all,
    // so finish() needs just one compression.
    outer.update(inner_bytes);
    outer.finish(mac);
    wipe_memory(inner_digest.data(), sizeof inner_digest);
    wipe_memory(inner_bytes.data(), inner_bytes.size());
}

}  // namespace

// Ask this before calling derive_with_sha_extensions: in this build its compressions execute SHA
// instructions without checking the processor again.
bool sha_extensions_usable() noexcept
{
    return cpu_has_sha_extensions();
}

// `iterations` must be at least 1, because the unsigned subtraction below would wrap at 0. The key
// is filled 32 bytes at a time from blocks numbered from 1.
void derive_with_sha_extensions(std::string_view password, std::span<const std::uint8_t> salt,
                                unsigned iterations, std::span<std::uint8_t> key)
{
    const KeyedStates keyed(password);
    State block;
    Digest output;
    for (std::uint32_t index = 1; !key.empty(); ++index) {
        first_mac(keyed, salt, index, block);
        // `block` goes in as U1 and comes out as the XOR of all the U values, which is the output
        // block. U1 counts as the first iteration, so 1000 iterations leave 999 for the chain.
        sha256_shani::pbkdf2_chain(keyed.inner, keyed.outer, block, iterations - 1);
        to_bytes(block, output.data());
        // The last block may be needed only in part: a 48-byte key takes 32 bytes from block 1 and
        // 16 from block 2.
        const std::size_t taken = std::min(key.size(), digest_bytes);
        std::memcpy(key.data(), output.data(), taken);
        key = key.subspan(taken);
    }
    wipe_memory(block.data(), sizeof block);
    wipe_memory(output.data(), output.size());
}

}  // namespace quillfen::pbkdf2_sha256

#else

namespace quillfen::pbkdf2_sha256 {

// Reports the missing instruction path, although the derivation below can still be called.
bool sha_extensions_usable() noexcept
{
    return false;
}

// Builds without the SHA-extensions code give the same bytes another way.
void derive_with_sha_extensions(std::string_view password, std::span<const std::uint8_t> salt,
                                unsigned iterations, std::span<std::uint8_t> key)
{
    derive_with_openssl(password, salt, iterations, key);
}

}  // namespace quillfen::pbkdf2_sha256

#endif
