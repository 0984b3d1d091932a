#pragma once
// OpenSSL's EVP AES-256-CBC on one stream, with no padding of its own: the
// independent encryption that the program's interleaved ways are held to.

#include <cstdint>
#include <span>
#include <vector>

namespace quillfen::testing {

// `plain` (whole blocks) under the 32-byte key and 16-byte IV. Throws
// std::runtime_error if OpenSSL fails.
std::vector<std::uint8_t> openssl_cbc_encrypt(std::span<const std::uint8_t> key,
                                              std::span<const std::uint8_t> iv,
                                              std::span<const std::uint8_t> plain);

}  // namespace quillfen::testing
