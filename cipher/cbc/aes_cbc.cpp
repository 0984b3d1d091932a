/*
 * Wraps one OpenSSL cipher context as a CBC stream of whole blocks. The constructor checks key and
 * IV, sets the context up for one direction and turns padding off; update then pushes data through
 * the same context, so successive calls continue one chain. Failures are thrown as exceptions, and
 * no finalising call is made because no partial block is ever accepted.
 */
#include "cipher/cbc/aes_cbc.h"

#include "cipher/cipher_texts.h"
#include "cipher/file_format.h"
#include "cipher/openssl_error.h"

#include <openssl/evp.h>

#include <limits>

namespace quillfen {

struct AesCbc::Context {
    struct Free {
        void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
    };
    // Null when OpenSSL cannot allocate it; the AesCbc constructor tests for that before first
    // use.
    std::unique_ptr<EVP_CIPHER_CTX, Free> handle{EVP_CIPHER_CTX_new()};
};

void check_aes_key_and_iv(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv)
{
    if (key.size() != format::key_size) {
        throw CipherError(std::string(cipher_texts::wrong_key_size));
    }
    if (iv.size() != format::iv_size) {
        throw CipherError(std::string(cipher_texts::wrong_iv_size));
    }
}

AesCbc::AesCbc(Direction direction, std::span<const std::uint8_t> key,
               std::span<const std::uint8_t> iv)
    : context_(std::make_unique<Context>())
{
    // Shorter buffers are refused here rather than read past.
    check_aes_key_and_iv(key, iv);
    if (!context_->handle) {
        throw_openssl_error(std::string(cipher_texts::no_cipher_context));
    }
    const int encrypt = direction == Direction::encrypt ? 1 : 0;
    if (EVP_CipherInit_ex2(context_->handle.get(), EVP_aes_256_cbc(), key.data(), iv.data(),
                           encrypt, nullptr) != 1) {
        throw_openssl_error(std::string(cipher_texts::cbc_setup_failed));
    }
    // With padding on, OpenSSL would hold back the last block when deciphering, and the length
    // check in update would fail.
    EVP_CIPHER_CTX_set_padding(context_->handle.get(), 0);
}

AesCbc::~AesCbc() = default;

void AesCbc::update(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    if (in.size() % format::block_size != 0) {
        throw CipherError(std::string(cipher_texts::not_whole_blocks));
    }
    if (out.size() < in.size()) {
        throw CipherError(std::string(cipher_texts::output_too_small));
    }
    // EVP_CipherUpdate takes an int length; feed large spans in slices.
    constexpr std::size_t slice = std::size_t{1} << 30;
    std::size_t done = 0;
    while (done < in.size()) {
        // A slice of 2^30 bytes fits an int and is a multiple of 16, so cutting never splits a
        // block: 2.5 GiB goes through as 1, 1 and 0.5 GiB.
        const std::size_t length = std::min(slice, in.size() - done);
        int written = 0;
        if (EVP_CipherUpdate(context_->handle.get(), out.data() + done, &written, in.data() + done,
                             static_cast<int>(length)) != 1 ||
            static_cast<std::size_t>(written) != length) {
            throw_openssl_error(std::string(cipher_texts::cbc_failed));
        }
        done += length;
    }
}

}  // namespace quillfen
