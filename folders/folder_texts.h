#pragma once
// Every text of the folder runs, in one place: the choosers' titles, the
// closing boxes and the lines counting what a run did not write. The boxes of
// single files are the cipher layer's (cipher/cipher_texts.h), and a run that
// cannot go on ends with its direction's error prefix from there.

#include <string_view>

namespace quillfen::folder_texts {

inline constexpr std::string_view password_required = "Password is required!";
inline constexpr std::string_view success_title = "Success";
inline constexpr std::string_view problems_title = "Completed with problems";

// By direction.
inline constexpr std::string_view encrypt_input_chooser = "Select Folder to Encrypt";
inline constexpr std::string_view encrypt_output_chooser =
    "Select Output Folder for Encrypted Files";
inline constexpr std::string_view encryption_success = "Encryption completed successfully.";
inline constexpr std::string_view encryption_problems =
    "Encryption finished, but some files were not encrypted.";
inline constexpr std::string_view encryption_unreadable_folders =
    "Encryption finished, but some folders could not be read.";
inline constexpr std::string_view encrypted_label = "Encrypted";

inline constexpr std::string_view decrypt_input_chooser = "Select Folder to Decrypt";
inline constexpr std::string_view decrypt_output_chooser =
    "Select Output Folder for Decrypted Files";
inline constexpr std::string_view decryption_success = "Decryption completed successfully.";
inline constexpr std::string_view decryption_problems =
    "Decryption finished, but some files were not decrypted.";
inline constexpr std::string_view decryption_unreadable_folders =
    "Decryption finished, but some folders could not be read.";
inline constexpr std::string_view decrypted_label = "Decrypted";

// The lines of the "Completed with problems" box after its headline:
// "<label>: <count>", with "<written label>: W of S" first, then the first
// few unreadable folders one a line and "and N more".
inline constexpr std::string_view label_separator = ": ";
inline constexpr std::string_view written_of = " of ";
inline constexpr std::string_view output_existed_label = "Skipped, output already exists";
inline constexpr std::string_view not_regular_label = "Skipped, not a regular file";
inline constexpr std::string_view failed_label = "Failed";
inline constexpr std::string_view unreadable_folders_label = "Folders that could not be read";
inline constexpr std::string_view and_prefix = "and ";
inline constexpr std::string_view more_suffix = " more";

}  // namespace quillfen::folder_texts
