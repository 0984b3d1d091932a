#include "cipher/padding.h"

#include "cipher/file_format.h"

#include <cstring>

namespace quillfen {

std::size_t write_padding(std::size_t content_size, std::span<std::uint8_t> tail)
{
    const std::size_t pad = format::block_size - content_size % format::block_size;
    std::memset(tail.data(), static_cast<int>(pad), pad);
    return pad;
}

std::optional<std::size_t> unpadded_length(std::span<const std::uint8_t> deciphered)
{
    if (deciphered.empty()) {
        return std::nullopt;
    }
    const std::size_t pad = deciphered.back();
    if (pad == 0 || pad > format::block_size || pad > deciphered.size()) {
        return std::nullopt;
    }
    // Look at all p bytes whatever their values, so the check takes the same
    // time for every wrong padding of the same length.
    std::uint8_t difference = 0;
    for (std::size_t i = deciphered.size() - pad; i < deciphered.size(); ++i) {
        difference |= static_cast<std::uint8_t>(deciphered[i] ^ pad);
    }
    if (difference != 0) {
        return std::nullopt;
    }
    return deciphered.size() - pad;
}

}  // namespace quillfen
