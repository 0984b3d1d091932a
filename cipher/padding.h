#pragma once
// PKCS #7 padding to 16-byte blocks: p bytes of value p, 1 <= p <= 16; content
// already a multiple of 16 long gets a whole block of sixteen 16s.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quillfen {

// Writes the padding for content of `content_size` bytes at `tail` and returns
// how many bytes it wrote (1..16). `tail` must have room for 16 bytes.
std::size_t write_padding(std::size_t content_size, std::span<std::uint8_t> tail);

// The length of the content once the padding is removed from these deciphered
// bytes, or nothing when the padding is not valid (empty input, last byte 0 or
// above 16 or above the length, or the last p bytes not all equal to p).
std::optional<std::size_t> unpadded_length(std::span<const std::uint8_t> deciphered);

}  // namespace quillfen
