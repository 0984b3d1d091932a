#pragma once
// Encrypting one file into the output folder and decrypting one back.
//
// Each call reports every outcome but plain success to the user itself, in a
// box of its own, and always returns normally so a failing file never ends a
// batch. The outcome is returned for the batch's closing report.
//
// Outputs are never partial and never replace anything: the content goes to a
// temporary file in the output folder, is synced, and is published under its
// final name only if nothing stands there. Files are streamed in chunks, so
// their size is bounded by the disk, not by memory. The caller makes the new
// names durable with platform::sync_folder once it has published a batch.

#include "dialogs/dialogs.h"

#include <filesystem>
#include <string_view>

namespace quillfen {

enum class FileOutcome { written, exists, failed };

// Writes output_folder / (base name of file_path + ".enc").
FileOutcome encrypt_file(const std::filesystem::path& file_path, std::string_view password,
                         const std::filesystem::path& output_folder, Dialogs& dialogs);

// Writes output_folder / (base name of file_path less its final ".enc").
FileOutcome decrypt_file(const std::filesystem::path& file_path, std::string_view password,
                         const std::filesystem::path& output_folder, Dialogs& dialogs);

}  // namespace quillfen

namespace quillfen {

// The name, within the output folder, under which encrypt_file publishes the
// copy of file_path.
std::filesystem::path encrypted_output_name(const std::filesystem::path& file_path);

// The name under which decrypt_file publishes the content of file_path;
// throws CipherError when the name does not end in ".enc" or is nothing more.
std::filesystem::path decrypted_output_name(const std::filesystem::path& file_path);

}  // namespace quillfen
