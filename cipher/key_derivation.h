#pragma once
// Key derivation of the file format: PBKDF2 (PKCS #5 v2) with HMAC-SHA-256,
// the password's UTF-8 bytes as secret, the file's salt, 100,000 iterations,
// 32 bytes of output, by the ways this process has checked (way_checks.h).

#include "cipher/kdf/key_ways.h"
#include "cipher/secure_buffer.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace quillfen {

// The 32-byte keys of the requests, in the requests' order. Throws
// CipherError when an input is too long or OpenSSL fails.
std::vector<SecureBuffer> derive_keys(std::span<const KeyRequest> requests);

// The same, calling `between_runs` between one run of a way and the next, so
// that a caller can keep a window alive while many keys are derived.
std::vector<SecureBuffer> derive_keys(std::span<const KeyRequest> requests,
                                      const std::function<void()>& between_runs);

// The 32-byte key for this password and salt: a batch of one key, so it
// goes the way a batch of one goes and that way has given its known answer
// first. The folder runs do not come here: FileBatch derives its files' keys
// many at a time. This stays as the format's own entry point, for the tests
// and the benches. Throws CipherError when an input is too long or OpenSSL
// fails.
SecureBuffer generate_key(std::string_view password, std::span<const std::uint8_t> salt);

}  // namespace quillfen
