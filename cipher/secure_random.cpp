#include "cipher/secure_random.h"

#include "cipher/openssl_error.h"

#include <openssl/rand.h>

namespace quillfen {

std::array<std::uint8_t, 16> random_16_bytes()
{
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw_openssl_error("the secure random source failed");
    }
    return bytes;
}

}  // namespace quillfen
