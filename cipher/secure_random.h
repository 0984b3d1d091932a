#pragma once
// The cryptographically secure random source (OpenSSL's DRBG, seeded by the OS).

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillfen {

// Fills the array from the secure random source; throws CipherError on failure.
std::array<std::uint8_t, 16> random_16_bytes();

}  // namespace quillfen
