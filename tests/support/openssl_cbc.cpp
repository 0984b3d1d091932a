/*
 * Encrypts a whole buffer in one update of a fresh context. With padding off and whole blocks,
 * nothing is left over for a final call to write.
 */
#include "support/openssl_cbc.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace quillfen::testing {

std::vector<std::uint8_t> openssl_cbc_encrypt(std::span<const std::uint8_t> key,
                                              std::span<const std::uint8_t> iv,
                                              std::span<const std::uint8_t> plain)
{
    struct Free {
        void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
    };
    // The deleter frees the context on the throwing path as well.
    const std::unique_ptr<EVP_CIPHER_CTX, Free> context(EVP_CIPHER_CTX_new());
    std::vector<std::uint8_t> cipher(plain.size());
    int written = 0;
    // EVP takes key and IV as bare pointers, so their sizes are checked before it reads them. A
    // partial block fails the last test: 20 bytes in give only 16 written.
    if (!context || key.size() != 32 || iv.size() != 16 ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        (!plain.empty() && EVP_EncryptUpdate(context.get(), cipher.data(), &written, plain.data(),
                                             static_cast<int>(plain.size())) != 1) ||
        static_cast<std::size_t>(written) != plain.size()) {
        throw std::runtime_error("EVP AES-256-CBC encryption failed");
    }
    return cipher;
}

}  // namespace quillfen::testing
