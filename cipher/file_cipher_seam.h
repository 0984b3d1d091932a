#pragma once
// decrypt_file with the key derivation passed in, in place of the batch's
// own (derive_keys, with its known-answer checks). The fuzzing target passes a one-iteration PBKDF2
// instead, so that each of its runs still goes through the real split, decipher, padding check and
// publishing code, but thousands of times a second rather than twenty; tests use it to change a
// file between its opening and its reading.

#include "cipher/file_cipher.h"
#include "cipher/secure_buffer.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace quillfen {

using KeyDerivation = SecureBuffer (*)(std::string_view password,
                                       std::span<const std::uint8_t> salt);

FileOutcome decrypt_file_with_key_derivation(const std::filesystem::path& file_path,
                                             std::string_view password,
                                             const std::filesystem::path& output_folder,
                                             Dialogs& dialogs, KeyDerivation derive_key);

}  // namespace quillfen
