#pragma once
// Key derivation of the file format: PBKDF2 (PKCS #5 v2) with HMAC-SHA-256,
// the password's UTF-8 bytes as secret, the file's salt, 100,000 iterations,
// 32 bytes of output.

#include "cipher/secure_buffer.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quillfen {

// The 32-byte key for this password and salt: a batch of one key (see
// key_ways.h), so it goes the way a batch of one goes and that way has
// given its known answer first. Throws CipherError when an input is too
// long or OpenSSL fails.
SecureBuffer generate_key(std::string_view password, std::span<const std::uint8_t> salt);

}  // namespace quillfen
