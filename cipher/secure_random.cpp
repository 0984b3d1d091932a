/*
 * Draws 16 bytes from RAND_bytes and throws unless it reports success, so a failed draw never
 * returns the zeroed array.
 */
#include "cipher/secure_random.h"

#include "cipher/cipher_texts.h"
#include "cipher/openssl_error.h"

#include <openssl/rand.h>

namespace quillfen {

std::array<std::uint8_t, 16> random_16_bytes()
{
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw_openssl_error(std::string(cipher_texts::random_source_failed));
    }
    return bytes;
}

}  // namespace quillfen
