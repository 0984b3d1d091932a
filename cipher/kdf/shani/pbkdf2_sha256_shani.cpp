// PBKDF2-HMAC-SHA256 on the SHA extensions. HMAC's keyed states are computed
// once; U1 goes through a small hasher over the same compression; every
// further iteration is exactly two compressions with the padding laid out
// once (sha256_shani::pbkdf2_chain).

#include "cipher/kdf/pbkdf2_sha256.h"

#include "cipher/kdf/pbkdf2_hmac_parts.h"
#include "cipher/kdf/sha256_constants.h"
#include "cipher/kdf/shani/sha256_shani.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace quillfen::pbkdf2_sha256 {
namespace {

using namespace pbkdf2_hmac;
using sha256::State;

constexpr State initial_state = sha256::initial_state;

// SHA-256 of a message given in pieces, continuing from `start`, a state that
// has already absorbed `bytes_before` bytes (HMAC's keyed states: one block).
class Hasher {
public:
    Hasher(const State& start, std::uint64_t bytes_before) : state_(start), total_(bytes_before) {}
    ~Hasher()
    {
        wipe_memory(state_.data(), sizeof state_);
        wipe_memory(pending_.data(), pending_.size());
    }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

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
            if (pending_size_ < block_bytes) {
                return;
            }
            sha256_shani::compress(state_, pending_.data(), 1);
            pending_size_ = 0;
        }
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
        finish_message(pending_, pending_size_, total_, [this](const Block& last) {
            sha256_shani::compress(state_, last.data(), 1);
        });
        pending_size_ = 0;
        digest = state_;
    }

private:
    State state_;
    std::uint64_t total_;
    Block pending_{};
    std::size_t pending_size_ = 0;
};

// HMAC-SHA256's states after its ipad and opad key blocks, which stand for
// the password: made with new, they live in the locked memory of secrets.
struct KeyedStates : InSecretMemory<> {
    State inner = initial_state;
    State outer = initial_state;

    explicit KeyedStates(std::string_view password)
    {
        const auto keying = std::make_unique<KeyBlockAndPad>();
        auto& [key_block, pad] = *keying;
        make_key_block(password, key_block, [](auto bytes, Digest& digest) {
            State hashed;
            const WipeOnExit wipe_hashed(hashed);
            Hasher hasher(initial_state, 0);
            hasher.update(bytes);
            hasher.finish(hashed);
            words_to_bytes(hashed, digest.data());
        });
        make_pad(key_block, inner_pad_byte, pad);
        sha256_shani::compress(inner, pad.data(), 1);
        make_pad(key_block, outer_pad_byte, pad);
        sha256_shani::compress(outer, pad.data(), 1);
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
    State inner_digest;
    Digest inner_bytes;
    const WipeOnExit wipe(inner_digest, inner_bytes);
    Hasher inner(keyed.inner, block_bytes);
    inner.update(salt);
    inner.update(big_endian_index(index));
    inner.finish(inner_digest);
    words_to_bytes(inner_digest, inner_bytes.data());
    Hasher outer(keyed.outer, block_bytes);
    outer.update(inner_bytes);
    outer.finish(mac);
}

}  // namespace

void derive_with_sha_extensions(std::string_view password, std::span<const std::uint8_t> salt,
                                unsigned iterations, std::span<std::uint8_t> key)
{
    const auto keyed = std::make_unique<const KeyedStates>(password);
    struct Chain : InSecretMemory<> {
        State block{};
        Digest output{};
    };
    const auto chain = std::make_unique<Chain>();
    for (std::uint32_t index = 1; !key.empty(); ++index) {
        first_mac(*keyed, salt, index, chain->block);
        sha256_shani::pbkdf2_chain(keyed->inner, keyed->outer, chain->block, iterations - 1);
        words_to_bytes(chain->block, chain->output.data());
        const std::size_t taken = std::min(key.size(), digest_bytes);
        std::memcpy(key.data(), chain->output.data(), taken);
        key = key.subspan(taken);
    }
}

}  // namespace quillfen::pbkdf2_sha256
