// The start of each lane, on a plain SHA-256 in portable code: it runs a few
// times per key, so speed does not matter here and every processor, with or
// without the SHA extensions, gets the same starting words.

#include "cipher/kdf/pbkdf2_lanes.h"

#include "cipher/kdf/pbkdf2_hmac_parts.h"
#include "cipher/kdf/sha256_constants.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace quillfen::pbkdf2_lanes {
namespace {

using pbkdf2_hmac::block_bytes;
using pbkdf2_hmac::WipeOnExit;
using sha256::initial_state;
using sha256::round_constants;
using sha256::State;

// Needs n from 1 to 31, as every call here has it: with n = 0 the left shift would be by 32, which
// is undefined for a 32-bit word. For example ror(1, 7) is 1 << 25.
constexpr std::uint32_t ror(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Folds one 64-byte block into state in place. The caller must hand over 64 readable bytes; no
// length is checked.
void compress(State& state, const std::uint8_t* block)
{
    std::uint32_t w[64];
    State s = state;
    // The first 16 words of w are the block itself, which may be a key pad or part of a password,
    // and s is derived from the state, so both are wiped on return.
    const WipeOnExit wipe(w, s);
    for (int i = 0; i < 16; ++i) {
        // Words are read big-endian whatever the processor's byte order. The bytes are widened to
        // 32 unsigned bits before shifting, since a byte promoted to int could reach the sign bit
        // at << 24.
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = s[7] + (ror(s[4], 6) ^ ror(s[4], 11) ^ ror(s[4], 25)) +
                                 ((s[4] & s[5]) ^ (~s[4] & s[6])) + round_constants[i] + w[i];
        const std::uint32_t t2 = (ror(s[0], 2) ^ ror(s[0], 13) ^ ror(s[0], 22)) +
                                 ((s[0] & s[1]) ^ (s[0] & s[2]) ^ (s[1] & s[2]));
        // t1 and t2 must be complete before this shift, as they read the old words. Each word
        // moves up one place, so s[4] now holds the old s[3] and takes t1, while s[0] is still
        // stale until it is overwritten below.
        std::copy_backward(s.begin(), s.end() - 1, s.end());
        s[4] += t1;
        s[0] = t1 + t2;
    }
    for (int i = 0; i < 8; ++i) {
        state[i] += s[i];
    }
}

// SHA-256 of `pieces` in order, continuing from `state`, which has already
// absorbed `bytes_before` bytes (HMAC's keyed states: one block).
void hash(State& state, std::uint64_t bytes_before,
          std::initializer_list<std::span<const std::uint8_t>> pieces)
{
    pbkdf2_hmac::Block block{};
    const WipeOnExit wipe(block);
    std::size_t filled = 0;
    std::uint64_t total = bytes_before;
    for (auto piece : pieces) {
        total += piece.size();
        while (!piece.empty()) {
            const std::size_t taken = std::min(piece.size(), block_bytes - filled);
            std::memcpy(block.data() + filled, piece.data(), taken);
            filled += taken;
            piece = piece.subspan(taken);
            // A full block is compressed at once, so filled is below 64 when the loop ends;
            // finish_message relies on that, because it writes the end marker at block[filled]
            // before checking for room.
            if (filled == block_bytes) {
                compress(state, block.data());
                filled = 0;
            }
        }
    }
    // The length counts the bytes already in the keyed state. A 16-byte salt and the 4-byte index
    // give filled = 20 and total = 64 + 20 = 84, so the padding records 672 bits.
    pbkdf2_hmac::finish_message(block, filled, total, [&state](const pbkdf2_hmac::Block& last) {
        compress(state, last.data());
    });
}

}  // namespace

Lane::~Lane()
{
    wipe_memory(inner.data(), sizeof inner);
    wipe_memory(outer.data(), sizeof outer);
    wipe_memory(u.data(), sizeof u);
}

// Fills all three states of the lane, overwriting what it held. The password and salt are only
// read during the call, so the lane doesn't depend on them afterwards.
void start_lane(std::string_view password, std::span<const std::uint8_t> salt, Lane& lane)
{
    const auto keying = std::make_unique<pbkdf2_hmac::KeyBlockAndPad>();
    auto& [key_block, pad] = *keying;
    State inner_digest;
    pbkdf2_hmac::Digest inner_bytes;
    const WipeOnExit wipe(inner_digest, inner_bytes);
    pbkdf2_hmac::make_key_block(password, key_block, [](auto bytes, pbkdf2_hmac::Digest& digest) {
        State hashed = initial_state;
        const WipeOnExit wipe_hashed(hashed);
        hash(hashed, 0, {bytes});
        pbkdf2_hmac::words_to_bytes(hashed, digest.data());
    });
    pbkdf2_hmac::make_pad(key_block, pbkdf2_hmac::inner_pad_byte, pad);
    lane.inner = initial_state;
    // The inner pad has to be absorbed before the next make_pad, which reuses the same buffer for
    // the outer one.
    compress(lane.inner, pad.data());
    pbkdf2_hmac::make_pad(key_block, pbkdf2_hmac::outer_pad_byte, pad);
    lane.outer = initial_state;
    compress(lane.outer, pad.data());

    // U1 = HMAC(password, salt || the first block's index).
    constexpr auto first_index = pbkdf2_hmac::big_endian_index(1);
    // Hashing continues on a copy, because lane.inner must stay as the keyed state from which each
    // later iteration starts.
    inner_digest = lane.inner;
    hash(inner_digest, block_bytes, {salt, first_index});
    pbkdf2_hmac::words_to_bytes(inner_digest, inner_bytes.data());
    // The outer hash runs in place in lane.u, again from a copy, leaving U1 there as words. Its
    // message is the pad block and a 32-byte digest, 96 bytes in all.
    lane.u = lane.outer;
    hash(lane.u, block_bytes, {inner_bytes});
}

void lane_key(const Lane& lane, std::span<std::uint8_t, 32> key)
{
    pbkdf2_hmac::words_to_bytes(lane.u, key.data());
}

}  // namespace quillfen::pbkdf2_lanes
