#pragma once
// decrypt_file with something done to its files while the key is derived:
// after the file was opened, its size taken and its salt and IV read, and
// after the output's name was seen free, but before anything is written or
// published. The moment a test changes the world under a running decryption.

#include "cipher/file_cipher.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace quillfen::testing {

FileOutcome decrypt_while_deriving_key(const std::filesystem::path& file_path,
                                       std::string_view password,
                                       const std::filesystem::path& output_folder, Dialogs& dialogs,
                                       const std::function<void()>& meanwhile);

}  // namespace quillfen::testing
