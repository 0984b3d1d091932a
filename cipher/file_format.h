#pragma once
// The encrypted file format. A flat byte sequence with no header, magic,
// version, length or integrity tag:
//
//   offset  0, 16 bytes  salt   (fresh per file, from the secure random source)
//   offset 16, 16 bytes  iv     (fresh per file, drawn after the salt)
//   offset 32, 16*k      AES-256-CBC ciphertext of the PKCS #7 padded content, k >= 1
//
// key = PBKDF2-HMAC-SHA256(password as UTF-8, salt, 100000 iterations, 32 bytes)

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quillfen::format {

inline constexpr std::size_t salt_size = 16;
inline constexpr std::size_t iv_size = 16;
inline constexpr std::size_t header_size = salt_size + iv_size;
inline constexpr std::size_t block_size = 16;
inline constexpr std::size_t key_size = 32;
inline constexpr unsigned pbkdf2_iterations = 100'000;

// Size of the encrypted file made from content of this many bytes.
constexpr std::uint64_t encrypted_size(std::uint64_t content_size)
{
    return header_size + block_size * (content_size / block_size + 1);
}

// The suffix of an encrypted file's name.
inline constexpr std::string_view encrypted_suffix = ".enc";

// True when the name ends in encrypted_suffix, compared case-sensitively.
bool has_encrypted_suffix(const std::filesystem::path& name);

}  // namespace quillfen::format
