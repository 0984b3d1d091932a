#pragma once
// Every text of the cipher layer, in one place: the titles and prefixes of a
// file's boxes, by direction, and the descriptions of what went wrong, which
// follow a direction's error prefix ("An error occurred during decryption:
// cannot decrypt <path>: wrong password or damaged file"). OpenSSL's own
// error text follows a description where OpenSSL failed (openssl_error.h).
// The window's texts are in window/window_texts.h, the folder runs' in
// folders/folder_texts.h.

#include <string_view>

namespace quillfen::cipher_texts {

// The boxes of one file.
inline constexpr std::string_view exists_title = "File Exists";
inline constexpr std::string_view encrypted_exists_prefix = "Encrypted file already exists: ";
inline constexpr std::string_view decrypted_exists_prefix = "Decrypted file already exists: ";
inline constexpr std::string_view encryption_error_prefix = "An error occurred during encryption: ";
inline constexpr std::string_view decryption_error_prefix = "An error occurred during decryption: ";
// "<doing> <path>: <description>" when the description names no file.
inline constexpr std::string_view encryption_doing = "cannot encrypt";
inline constexpr std::string_view decryption_doing = "cannot decrypt";

// The file and its name.
inline constexpr std::string_view changed_while_read = "the file changed while it was being read";
inline constexpr std::string_view too_short = "the file is too short to be an encrypted file";
inline constexpr std::string_view no_ciphertext =
    "the file holds no encrypted data after its salt and IV";
inline constexpr std::string_view not_whole_blocks =
    "the encrypted data is not a whole number of 16-byte blocks";
inline constexpr std::string_view bad_padding = "wrong password or damaged file";
// Between a file's failure and the temporary it left: "<failure>; the
// temporary file <path> could not be removed: <reason>".
inline constexpr std::string_view temporary_left_separator = "; ";
// A file published by a hard link whose temporary name then stayed: "<output
// path> was written, but the temporary file <path> could not be removed:
// <reason>".
inline constexpr std::string_view published_but = " was written, but ";
// Each followed or framed by the suffix in quotes: "the file name does not
// end in ".enc"", "removing ".enc" from the name leaves no file name".
inline constexpr std::string_view name_lacks_suffix = "the file name does not end in ";
inline constexpr std::string_view removing_suffix = "removing ";
inline constexpr std::string_view leaves_no_name = " from the name leaves no file name";

// The key ways.
inline constexpr std::string_view key_way_not_usable =
    "this processor cannot run that way of key derivation";
inline constexpr std::string_view key_input_too_long = "key derivation input too long";
inline constexpr std::string_view no_iterations = "key derivation needs at least one iteration";
inline constexpr std::string_view derivation_failed = "key derivation failed";

// The CBC ways.
inline constexpr std::string_view wrong_key_size = "the AES-256 key must be 32 bytes long";
inline constexpr std::string_view wrong_iv_size = "the initialisation vector must be 16 bytes long";
inline constexpr std::string_view output_too_small = "the cipher's output buffer is too small";
inline constexpr std::string_view no_cipher_context = "cannot allocate a cipher context";
inline constexpr std::string_view cbc_setup_failed = "cannot set up AES-256-CBC";
inline constexpr std::string_view cbc_failed = "AES-256-CBC failed";
inline constexpr std::string_view wrong_stream_count =
    "wrong number of streams for interleaved AES-256-CBC";
inline constexpr std::string_view cbc_way_not_usable =
    "this processor cannot run that way of AES-256-CBC";
inline constexpr std::string_view partial_block =
    "the data is not a whole number of 16-byte blocks";

// The random source.
inline constexpr std::string_view random_source_failed = "the secure random source failed";

}  // namespace quillfen::cipher_texts
