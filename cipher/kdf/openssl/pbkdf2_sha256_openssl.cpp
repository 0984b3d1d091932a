// PBKDF2-HMAC-SHA256 from OpenSSL's SHA-256 contexts alone. OpenSSL's own
// PBKDF2 rebuilds HMAC state for every iteration; here the contexts that have
// absorbed the ipad and opad key blocks are made once and each hash starts
// from a copy of one of them.

#include "cipher/kdf/pbkdf2_sha256.h"

#include "cipher/cipher_texts.h"
#include "cipher/openssl_error.h"
#include "cipher/kdf/pbkdf2_hmac_parts.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quillfen::pbkdf2_sha256 {
namespace {

using cipher_texts::derivation_failed;

using namespace pbkdf2_hmac;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

DigestContext new_context()
{
    DigestContext context(EVP_MD_CTX_new());
    if (!context) {
        throw_openssl_error(std::string(derivation_failed));
    }
    return context;
}

void absorb(EVP_MD_CTX* context, std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty() && EVP_DigestUpdate(context, bytes.data(), bytes.size()) != 1) {
        throw_openssl_error(std::string(derivation_failed));
    }
}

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

class KeyedContexts {
public:
    explicit KeyedContexts(std::string_view password)
        : inner_(new_context()), outer_(new_context()), work_(new_context())
    {
        const auto keying = std::make_unique<KeyBlockAndPad>();
        auto& [key_block, pad] = *keying;
        make_key_block(password, key_block, [this](auto bytes, Digest& digest) {
            start(work_.get());
            absorb(work_.get(), bytes);
            finish(work_.get(), digest);
        });
        key_with_pad(inner_.get(), key_block, inner_pad_byte, pad);
        key_with_pad(outer_.get(), key_block, outer_pad_byte, pad);
    }

    // HMAC(password, first || second) into `mac`.
    void mac(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second, Digest& mac)
    {
        copy_from(inner_.get());
        absorb(work_.get(), first);
        absorb(work_.get(), second);
        finish(work_.get(), mac);
        copy_from(outer_.get());
        absorb(work_.get(), mac);
        finish(work_.get(), mac);
    }

private:
    static void key_with_pad(EVP_MD_CTX* context, const Block& key_block, std::uint8_t pad_byte,
                             Block& pad)
    {
        make_pad(key_block, pad_byte, pad);
        start(context);
        absorb(context, pad);
    }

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

}  // namespace

void derive_with_openssl(std::string_view password, std::span<const std::uint8_t> salt,
                         unsigned iterations, std::span<std::uint8_t> key)
{
    KeyedContexts keyed(password);
    for (std::uint32_t index = 1; !key.empty(); ++index) {
        // The secrets of one output block.
        Digest u;
        Digest sum;
        const WipeOnExit wipe(u, sum);
        keyed.mac(salt, big_endian_index(index), u);
        sum = u;
        for (unsigned i = 1; i < iterations; ++i) {
            keyed.mac(u, {}, u);
            for (std::size_t j = 0; j < digest_bytes; ++j) {
                sum[j] ^= u[j];
            }
        }
        const std::size_t taken = std::min(key.size(), digest_bytes);
        std::memcpy(key.data(), sum.data(), taken);
        key = key.subspan(taken);
    }
}

}  // namespace quillfen::pbkdf2_sha256
