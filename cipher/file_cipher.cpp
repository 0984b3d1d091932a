/*
 * Encrypts or decrypts one file by sending it through a batch of its own, both functions taking
 * the same path through process_file_alone and differing only in the FileDirection table they hand
 * over.
 */
#include "cipher/file_cipher.h"

#include "cipher/file_batch.h"

namespace quillfen {

FileOutcome encrypt_file(const std::filesystem::path& file_path, std::string_view password,
                         const std::filesystem::path& output_folder, Dialogs& dialogs)
{
    return process_file_alone(file_encryption, file_path, password, output_folder, dialogs);
}

FileOutcome decrypt_file(const std::filesystem::path& file_path, std::string_view password,
                         const std::filesystem::path& output_folder, Dialogs& dialogs)
{
    return process_file_alone(file_decryption, file_path, password, output_folder, dialogs);
}

}  // namespace quillfen
