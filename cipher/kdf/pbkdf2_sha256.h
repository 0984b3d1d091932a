#pragma once
// The two ways this program computes one PBKDF2-HMAC-SHA256 key at a time,
// the key ways sha_extensions and openssl (key_ways.h): a loop over the SHA
// extensions' compression where the processor has them, and OpenSSL alone
// anywhere. Internal to the cipher layer; open so that a test can hold each
// of them to OpenSSL's own PKCS5_PBKDF2_HMAC at any key length.
//
// Both fill the whole of `key` from the password's bytes, the salt and the
// iteration count, which must be at least 1, and wipe what they computed on
// the way.

#include <cstdint>
#include <span>
#include <string_view>

namespace quillfen::pbkdf2_sha256 {

// True when this build has the SHA-extensions way and this processor can run it.
bool sha_extensions_usable() noexcept;

// Never fails; call only where sha_extensions_usable(). The caller picks the
// way: this one never hands the work to another.
void derive_with_sha_extensions(std::string_view password, std::span<const std::uint8_t> salt,
                                unsigned iterations, std::span<std::uint8_t> key);

// HMAC's two keyed SHA-256 contexts made once, then copied for every hash.
// Throws CipherError when OpenSSL fails.
void derive_with_openssl(std::string_view password, std::span<const std::uint8_t> salt,
                         unsigned iterations, std::span<std::uint8_t> key);

}  // namespace quillfen::pbkdf2_sha256
