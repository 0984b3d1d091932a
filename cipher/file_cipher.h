#pragma once
// Encrypting one file into the output folder and decrypting one back.
//
// Each call reports every outcome but plain success to the user itself, in a
// box of its own, and always returns normally so a failing file never ends a
// run. The outcome is returned for the run's closing report. These are
// batches of one file (file_batch.h): a folder goes through batches of many.
//
// Outputs are never partial and never replace anything: the content goes to a
// temporary file in the output folder, is synced, and is published under its
// final name only if nothing stands there. Files are streamed in chunks
// (stream_chunk.h), so their size is bounded by the disk, not by memory. The caller makes the
// new names durable with platform::sync_folder once it has published a batch.

#include "cipher/file_direction.h"
#include "dialogs/dialogs.h"

#include <filesystem>
#include <string_view>

namespace quillfen {

// Writes output_folder / (base name of file_path + ".enc").
FileOutcome encrypt_file(const std::filesystem::path& file_path, std::string_view password,
                         const std::filesystem::path& output_folder, Dialogs& dialogs);

// Writes output_folder / (base name of file_path less its final ".enc").
FileOutcome decrypt_file(const std::filesystem::path& file_path, std::string_view password,
                         const std::filesystem::path& output_folder, Dialogs& dialogs);

}  // namespace quillfen
