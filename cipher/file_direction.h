#pragma once
// The two directions a file goes, encryption and decryption: for each, which
// names it takes, the name its output gets and the texts of its boxes. The
// one table of each direction, for one file and for a folder, below
// everything in the cipher layer that handles files.

#include <filesystem>
#include <string_view>

namespace quillfen {

enum class FileOutcome { written, exists, failed };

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

// Whether a folder run in this direction takes the file of this name:
// encryption every name not ending in ".enc", decryption every name that
// does (compared case-sensitively).
bool takes_name(const FileDirection& direction, const std::filesystem::path& name);

// The name, within the output folder, under which encrypt_file publishes the
// copy of file_path: its base name with ".enc" appended.
std::filesystem::path encrypted_output_name(const std::filesystem::path& file_path);

// The name under which decrypt_file publishes the content of file_path: its
// base name less the final ".enc"; throws CipherError when the name does not
// end in ".enc" or is nothing more.
std::filesystem::path decrypted_output_name(const std::filesystem::path& file_path);

}  // namespace quillfen
