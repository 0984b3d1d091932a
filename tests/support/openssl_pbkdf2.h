#pragma once
// OpenSSL's own PKCS5_PBKDF2_HMAC with SHA-256: the independent derivation
// that the program's ways of computing PBKDF2 are held to.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quillfen::testing {

// `length` bytes of key. Throws std::runtime_error if OpenSSL fails.
std::vector<std::uint8_t> openssl_pbkdf2(std::string_view password,
                                         std::span<const std::uint8_t> salt, unsigned iterations,
                                         std::size_t length);

}  // namespace quillfen::testing
