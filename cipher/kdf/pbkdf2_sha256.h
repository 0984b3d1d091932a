#pragma once
// The two ways this program computes PBKDF2-HMAC-SHA256 behind
// generate_key and pbkdf2_hmac_sha256: a loop over the SHA extensions'
// compression where the processor has them, and OpenSSL alone anywhere.
// Internal to the cipher layer; open so that a test can hold each of them to
// OpenSSL's own PKCS5_PBKDF2_HMAC.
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
