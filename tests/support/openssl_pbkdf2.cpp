/*
 * Derives a key with PBKDF2 over HMAC-SHA256 in a single OpenSSL call, throwing if it fails.
 */
#include "support/openssl_pbkdf2.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace quillfen::testing {

// The password goes in with its length, so it needs no terminator and may contain zero bytes.
std::vector<std::uint8_t> openssl_pbkdf2(std::string_view password,
                                         std::span<const std::uint8_t> salt, unsigned iterations,
                                         std::size_t length)
{
    // Sized beforehand, because OpenSSL writes straight into it.
    std::vector<std::uint8_t> key(length);
    // An empty view may have no data pointer; OpenSSL wants one.
    const int done = PKCS5_PBKDF2_HMAC(password.empty() ? "" : password.data(),
                                       static_cast<int>(password.size()), salt.data(),
                                       static_cast<int>(salt.size()), static_cast<int>(iterations),
                                       EVP_sha256(), static_cast<int>(length), key.data());
    if (done != 1) {
        throw std::runtime_error("PKCS5_PBKDF2_HMAC failed");
    }
    return key;
}

}  // namespace quillfen::testing
