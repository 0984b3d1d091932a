// PBKDF2-HMAC-SHA256 from OpenSSL's SHA-256 contexts alone. OpenSSL's own
// PBKDF2 rebuilds HMAC state for every iteration; here the contexts that have
// absorbed the ipad and opad key blocks are made once and each hash starts
// from a copy of one of them.

#include "cipher/pbkdf2_sha256.h"

#include "cipher/openssl_error.h"
#include "cipher/secure_buffer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace quillfen::pbkdf2_sha256 {
namespace {

constexpr std::string_view derivation_failed = "key derivation failed";

constexpr std::size_t block_bytes = 64;
constexpr std::size_t digest_bytes = 32;
using Digest = std::array<std::uint8_t, digest_bytes>;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// The null check is made here, so the constructor of KeyedContexts can use its three contexts
// without testing them again.
DigestContext new_context()
{
    DigestContext context(EVP_MD_CTX_new());
    if (!context) {
        throw_openssl_error(std::string(derivation_failed));
    }
    return context;
}

// Empty input is skipped because an empty span may carry a null pointer. The iteration loop relies
// on this when it passes {} as the second part of a message.
void absorb(EVP_MD_CTX* context, std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty() && EVP_DigestUpdate(context, bytes.data(), bytes.size()) != 1) {
        throw_openssl_error(std::string(derivation_failed));
    }
}

// Writes 32 bytes into `digest`. The context cannot absorb more after this until start() or
// copy_from() gives it a fresh state.
void finish(EVP_MD_CTX* context, Digest& digest)
{
    if (EVP_DigestFinal_ex(context, digest.data(), nullptr) != 1) {
        throw_openssl_error(std::string(derivation_failed));
    }
}

void start(EVP_MD_CTX* context)
{
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        throw_openssl_error(std::string(derivation_failed));
    }
}

// Holds HMAC's two keyed states for one password. After construction inner_ and outer_ are only
// read, as copy sources, while work_ is overwritten and finished by each hash. Since every mac()
// call shares work_, one object cannot serve two threads at once.
class KeyedContexts {
public:
    explicit KeyedContexts(std::string_view password)
        : inner_(new_context()), outer_(new_context()), work_(new_context())
    {
        // The buffer comes zeroed, so a password shorter than 64 bytes is already filled up with
        // the zeros HMAC asks for.
        SecureBuffer key_block(block_bytes);
        const auto password_bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
        // A password of exactly 64 bytes is used as it is; one of 65 becomes its 32-byte hash
        // followed by 32 zeros.
        if (password_bytes.size() > block_bytes) {
            // HMAC keys longer than a block are replaced by their hash.
            Digest hashed;
            start(work_.get());
            absorb(work_.get(), password_bytes);
            finish(work_.get(), hashed);
            std::memcpy(key_block.data(), hashed.data(), hashed.size());
            wipe_memory(hashed.data(), hashed.size());
        } else if (!password_bytes.empty()) {
            std::memcpy(key_block.data(), password_bytes.data(), password_bytes.size());
        }
        SecureBuffer pad(block_bytes);
        key_with_pad(inner_.get(), key_block, pad, 0x36);
        key_with_pad(outer_.get(), key_block, pad, 0x5c);
    }

    // HMAC(password, first || second) into `mac`.
    void mac(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second, Digest& mac)
    {
        // The order lets `first` and `mac` be the same array, as they are in the iteration loop:
        // the input is fully absorbed before finish() overwrites it. `mac` then carries the inner
        // digest into the outer hash and ends up holding the result.
        copy_from(inner_.get());
        absorb(work_.get(), first);
        absorb(work_.get(), second);
        finish(work_.get(), mac);
        copy_from(outer_.get());
        absorb(work_.get(), mac);
        finish(work_.get(), mac);
    }

private:
    static void key_with_pad(EVP_MD_CTX* context, const SecureBuffer& key_block, SecureBuffer& pad,
                             std::uint8_t pad_byte)
    {
        for (std::size_t i = 0; i < block_bytes; ++i) {
            pad.data()[i] = key_block.data()[i] ^ pad_byte;
        }
        start(context);
        absorb(context, pad.span());
    }

    // Replaces whatever work_ held, including a finished state, and leaves `keyed` ready for the
    // next copy.
    void copy_from(const EVP_MD_CTX* keyed)
    {
        if (EVP_MD_CTX_copy_ex(work_.get(), keyed) != 1) {
            throw_openssl_error(std::string(derivation_failed));
        }
    }

    // OpenSSL wipes a SHA-256 context's state when it frees it.
    DigestContext inner_;
    DigestContext outer_;
    DigestContext work_;
};

// The secrets of one output block, wiped however the block ends.
struct BlockSecrets {
    Digest u{};
    Digest sum{};
    ~BlockSecrets()
    {
        wipe_memory(u.data(), u.size());
        wipe_memory(sum.data(), sum.size());
    }
};

}  // namespace

void derive_with_openssl(std::string_view password, std::span<const std::uint8_t> salt,
                         unsigned iterations, std::span<std::uint8_t> key)
{
    KeyedContexts keyed(password);
    // Output blocks are numbered from 1, as PBKDF2 requires. An 80-byte key takes blocks 1, 2 and
    // 3, which give 32, 32 and 16 bytes; an empty key runs no block at all.
    for (std::uint32_t index = 1; !key.empty(); ++index) {
        const std::array<std::uint8_t, 4> big_endian_index = {
            static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
        BlockSecrets block;
        keyed.mac(salt, big_endian_index, block.u);
        block.sum = block.u;
        // U1 is already in the sum, so the loop starts at 1 and adds iterations - 1 further
        // values. Each U is the HMAC of the one before it, and the block's output is the XOR of
        // them all.
        for (unsigned i = 1; i < iterations; ++i) {
            keyed.mac(block.u, {}, block.u);
            for (std::size_t j = 0; j < digest_bytes; ++j) {
                block.sum[j] ^= block.u[j];
            }
        }
        const std::size_t taken = std::min(key.size(), digest_bytes);
        std::memcpy(key.data(), block.sum.data(), taken);
        key = key.subspan(taken);
    }
}

}  // namespace quillfen::pbkdf2_sha256
