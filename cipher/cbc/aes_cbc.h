#pragma once
// AES-256 in CBC mode over whole 16-byte blocks, one file at a time. Padding
// is the caller's (see padding.h); OpenSSL's own padding is switched off.
// Works in place: `in` and `out` may be the same buffer.

#include <cstdint>
#include <memory>
#include <span>

namespace quillfen {

// Throws CipherError unless the key is 32 bytes and the IV 16: OpenSSL and
// the processor's own AES code read exactly that many whatever they are given.
void check_aes_key_and_iv(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv);

class AesCbc {
public:
    enum class Direction { encrypt, decrypt };

    // Throws CipherError unless the key is 32 bytes and the IV 16.
    AesCbc(Direction direction, std::span<const std::uint8_t> key,
           std::span<const std::uint8_t> iv);
    ~AesCbc();
    AesCbc(const AesCbc&) = delete;
    AesCbc& operator=(const AesCbc&) = delete;

    // Enciphers or deciphers `in`, a whole number of blocks, into `out`, which
    // must be at least as long. The CBC chain carries over between calls.
    void update(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace quillfen
