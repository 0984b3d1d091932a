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
// final name only if nothing stands there. Files are streamed in chunks, so
// their size is bounded by the disk, not by memory. The caller makes the new
// names durable with platform::sync_folder once it has published a batch.

#include "dialogs/dialogs.h"

#include <filesystem>
#include <string_view>

namespace quillfen {

enum class FileOutcome { written, exists, failed };

// What differs between the two directions, and the texts each one's boxes
// carry: the one table of each direction, for one file and for a folder.
struct FileDirection {
    bool encrypts;
    // The name, within the output folder, under which the output of
    // file_path is published; throws CipherError when there is none.
    std::filesystem::path (*output_name)(const std::filesystem::path& file_path);
    std::string_view exists_prefix;  // the "File Exists" box: this, then the output's path
    std::string_view error_prefix;   // the "Error" box: this, then the description
    std::string_view doing;          // "<doing> <path>: <reason>" when the reason names no file
};

extern const FileDirection file_encryption;
extern const FileDirection file_decryption;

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
