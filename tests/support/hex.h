#pragma once
// Bytes written as text in tests: published vectors are hex, the openssl tool
// takes hex arguments, and short inputs read best as plain text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen::testing {

// "603deb10…" to its bytes; a trailing odd digit is ignored.
std::vector<std::uint8_t> from_hex(std::string_view hex);

// Each byte as two lower-case hex digits.
std::string to_hex(std::string_view bytes);

// The text's own bytes, without a terminator.
std::vector<std::uint8_t> bytes_of(std::string_view text);

}  // namespace quillfen::testing
