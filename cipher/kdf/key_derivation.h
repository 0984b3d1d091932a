#pragma once
// Key derivation of the file format: PBKDF2 (PKCS #5 v2) with HMAC-SHA-256,
// the password's UTF-8 bytes as secret, the file's salt, 100,000 iterations,
// 32 bytes of output.

#include "cipher/secure_buffer.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quillfen {

// The 32-byte key for this password and salt. Throws CipherError when the
// cipher layer fails.
SecureBuffer generate_key(std::string_view password, std::span<const std::uint8_t> salt);

// PBKDF2-HMAC-SHA256 with any iteration count and output length; the
// building block of generate_key, open for known-answer tests.
SecureBuffer pbkdf2_hmac_sha256(std::string_view password, std::span<const std::uint8_t> salt,
                                unsigned iterations, std::size_t key_length);

// The limits every way of key derivation keeps, those of OpenSSL's PBKDF2, so
// that all refuse the same; each throws CipherError.
void check_key_derivation_lengths(std::string_view password, std::span<const std::uint8_t> salt,
                                  unsigned iterations, std::size_t key_length);
void check_key_derivation_iterations(unsigned iterations);

}  // namespace quillfen
