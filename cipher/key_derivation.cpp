#include "cipher/key_derivation.h"

#include "cipher/file_format.h"
#include "cipher/openssl_error.h"

#include <openssl/evp.h>

#include <limits>

namespace quillfen {

SecureBuffer pbkdf2_hmac_sha256(std::string_view password, std::span<const std::uint8_t> salt,
                                unsigned iterations, std::size_t key_length)
{
    if (password.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        salt.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        iterations > static_cast<unsigned>(std::numeric_limits<int>::max()) ||
        key_length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw CipherError("key derivation input too long");
    }
    SecureBuffer key(key_length);
    // A zero-length password is passed as "" rather than nullptr: OpenSSL
    // treats a null password specially.
    if (PKCS5_PBKDF2_HMAC(password.empty() ? "" : password.data(), static_cast<int>(password.size()),
                          salt.data(), static_cast<int>(salt.size()), static_cast<int>(iterations),
                          EVP_sha256(), static_cast<int>(key_length), key.data()) != 1) {
        throw_openssl_error("key derivation failed");
    }
    return key;
}

SecureBuffer generate_key(std::string_view password, std::span<const std::uint8_t> salt)
{
    return pbkdf2_hmac_sha256(password, salt, format::pbkdf2_iterations, format::key_size);
}

}  // namespace quillfen
