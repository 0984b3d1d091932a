#include "cipher/file_cipher.h"
#include "cipher/file_cipher_seam.h"

#include "cipher/aes_cbc.h"
#include "cipher/file_format.h"
#include "cipher/key_derivation.h"
#include "cipher/openssl_error.h"
#include "cipher/padding.h"
#include "cipher/secure_buffer.h"
#include "cipher/secure_random.h"
#include "platform/display_path.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view exists_title = "File Exists";
constexpr std::string_view encrypted_exists_prefix = "Encrypted file already exists: ";
constexpr std::string_view decrypted_exists_prefix = "Decrypted file already exists: ";
constexpr std::string_view error_title = "Error";
constexpr std::string_view encryption_error_prefix = "An error occurred during encryption: ";
constexpr std::string_view decryption_error_prefix = "An error occurred during decryption: ";
constexpr std::string_view cannot_encrypt = "cannot encrypt";
constexpr std::string_view cannot_decrypt = "cannot decrypt";

constexpr std::string_view too_short = "the file is too short to be an encrypted file";
constexpr std::string_view no_ciphertext = "the file holds no encrypted data after its salt and IV";
constexpr std::string_view not_whole_blocks =
    "the encrypted data is not a whole number of 16-byte blocks";
constexpr std::string_view bad_padding = "wrong password or damaged file";
constexpr std::string_view no_suffix = "the file name does not end in \".enc\"";
constexpr std::string_view no_name_left = "removing \".enc\" from the name leaves no file name";
constexpr std::string_view changed_while_read = "the file changed while it was being read";

// Files are streamed in chunks of at most this many bytes (a whole number of
// blocks).
constexpr std::size_t chunk_size = std::size_t{1} << 20;
static_assert(chunk_size % format::block_size == 0);

// The chunk for a file of this size: a whole chunk for large files; for small
// ones just enough that the first read already meets the end, so a folder of
// photos does not zero and wipe a megabyte per file.
std::size_t chunk_for(std::uint64_t size)
{
    const std::uint64_t past_end = (size / format::block_size + 1) * format::block_size;
    return static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, past_end));
}

fs::path encrypted_name(const fs::path& file_path)
{
    fs::path name = file_path.filename();
    name += ".enc";
    return name;
}

fs::path decrypted_name(const fs::path& file_path)
{
    if (!format::has_encrypted_suffix(file_path.filename())) {
        throw CipherError(std::string(no_suffix));
    }
    const fs::path::string_type name = file_path.filename().native();
    const auto stem = name.substr(0, name.size() - fs::path(".enc").native().size());
    const fs::path result(stem);
    if (stem.empty() || result == "." || result == "..") {
        throw CipherError(std::string(no_name_left));
    }
    return result;
}

FileOutcome report_exists(Dialogs& dialogs, std::string_view prefix, const fs::path& output)
{
    dialogs.warning(exists_title, std::string(prefix) + display_path(output));
    return FileOutcome::exists;
}

FileOutcome report_failure(Dialogs& dialogs, std::string_view prefix, std::string_view description)
{
    dialogs.error(error_title, std::string(prefix) + std::string(description));
    return FileOutcome::failed;
}

FileOutcome encrypt_stream(platform::InputFile& source, std::string_view password,
                           const fs::path& output_path, Dialogs& dialogs, KeyDerivation derive_key)
{
    const auto salt = random_16_bytes();
    const SecureBuffer key = derive_key(password, salt);
    const auto iv = random_16_bytes();

    platform::OutputFile output(output_path);
    output.write_all(salt);
    output.write_all(iv);

    AesCbc cipher(AesCbc::Direction::encrypt, key.span(), iv);
    // One buffer, enciphered in place; a block of room for the padding.
    const std::size_t chunk_length = chunk_for(source.size());
    SecureBuffer buffer(chunk_length + format::block_size);
    for (;;) {
        const std::size_t content = source.read_full(buffer.span().first(chunk_length));
        const bool last = content < chunk_length;
        std::size_t length = content;
        if (last) {
            source.check_unchanged();
            length += write_padding(content, buffer.span().subspan(content));
        }
        const auto chunk = buffer.span().first(length);
        cipher.update(chunk, chunk);
        output.write_all(chunk);
        if (last) {
            break;
        }
        dialogs.breathe_if_due();
    }
    output.publish();
    return FileOutcome::written;
}

void check_encrypted_size(std::uint64_t size)
{
    if (size < format::header_size) {
        throw CipherError(std::string(too_short));
    }
    if (size == format::header_size) {
        throw CipherError(std::string(no_ciphertext));
    }
    if ((size - format::header_size) % format::block_size != 0) {
        throw CipherError(std::string(not_whole_blocks));
    }
}

FileOutcome decrypt_stream(platform::InputFile& source, std::string_view password,
                           const fs::path& output_path, Dialogs& dialogs, KeyDerivation derive_key)
{
    // The input reads no more and no less than this size, so its shape is
    // known before anything is deciphered.
    check_encrypted_size(source.size());
    std::array<std::uint8_t, format::header_size> header{};
    source.read_full(header);
    const auto salt = std::span(header).first<format::salt_size>();
    const auto iv = std::span(header).subspan<format::salt_size, format::iv_size>();
    const SecureBuffer key = derive_key(password, salt);

    platform::OutputFile output(output_path);
    AesCbc cipher(AesCbc::Direction::decrypt, key.span(), iv);

    // The last block holds the padding, so the final 16 deciphered bytes are
    // held back at the front of the buffer until the file is known to end.
    const std::size_t chunk_length = chunk_for(source.size() - format::header_size);
    SecureBuffer buffer(format::block_size + chunk_length);
    std::size_t held = 0;
    for (;;) {
        const std::size_t read = source.read_full(buffer.span().subspan(held, chunk_length));
        const auto fresh = buffer.span().subspan(held, read);
        cipher.update(fresh, fresh);
        const std::size_t available = held + read;
        if (read < chunk_length) {
            // A file changed meanwhile is reported as that, not as damaged.
            source.check_unchanged();
            const auto content = unpadded_length(buffer.span().first(available));
            if (!content) {
                throw CipherError(std::string(bad_padding));
            }
            output.write_all(buffer.span().first(*content));
            break;
        }
        output.write_all(buffer.span().first(available - format::block_size));
        std::memmove(buffer.data(), buffer.data() + available - format::block_size,
                     format::block_size);
        held = format::block_size;
        dialogs.breathe_if_due();
    }
    output.publish();
    return FileOutcome::written;
}

}  // namespace

namespace {

// What differs between the two directions of one file.
struct FileRoute {
    fs::path (*output_name)(const fs::path& file_path);
    FileOutcome (*stream)(platform::InputFile& source, std::string_view password,
                          const fs::path& output_path, Dialogs& dialogs, KeyDerivation derive_key);
    std::string_view exists_prefix;
    std::string_view error_prefix;
    std::string_view doing;
};

constexpr FileRoute encryption_route{&encrypted_name, &encrypt_stream, encrypted_exists_prefix,
                                     encryption_error_prefix, cannot_encrypt};
constexpr FileRoute decryption_route{&decrypted_name, &decrypt_stream, decrypted_exists_prefix,
                                     decryption_error_prefix, cannot_decrypt};

// "<doing> <path>: <reason>", the form the file layer's own failures take.
std::string naming_the_file(const FileRoute& route, const fs::path& file_path,
                            std::string_view reason)
{
    return std::string(route.doing) + " " + display_path(file_path) + ": " + std::string(reason);
}

// The boundary of one file: every failure inside becomes one box here.
FileOutcome process_file(const FileRoute& route, const fs::path& file_path,
                         std::string_view password, const fs::path& output_folder, Dialogs& dialogs,
                         KeyDerivation derive_key)
{
    fs::path output_path;
    try {
        platform::InputFile source(file_path);
        output_path = output_folder / route.output_name(file_path);
        if (platform::something_exists_at(output_path)) {
            return report_exists(dialogs, route.exists_prefix, output_path);
        }
        return route.stream(source, password, output_path, dialogs, derive_key);
    } catch (const platform::OutputExists&) {
        // The name was taken while the file was being written.
        return report_exists(dialogs, route.exists_prefix, output_path);
    } catch (const platform::SourceChanged&) {
        return report_failure(dialogs, route.error_prefix,
                              naming_the_file(route, file_path, changed_while_read));
    } catch (const std::system_error& failure) {
        // The file layer's failures already name the file they were about.
        return report_failure(dialogs, route.error_prefix, failure.what());
    } catch (const std::exception& failure) {
        return report_failure(dialogs, route.error_prefix,
                              naming_the_file(route, file_path, failure.what()));
    }
}

}  // namespace

FileOutcome encrypt_file(const fs::path& file_path, std::string_view password,
                         const fs::path& output_folder, Dialogs& dialogs)
{
    return process_file(encryption_route, file_path, password, output_folder, dialogs,
                        &generate_key);
}

FileOutcome decrypt_file(const fs::path& file_path, std::string_view password,
                         const fs::path& output_folder, Dialogs& dialogs)
{
    return decrypt_file_with_key_derivation(file_path, password, output_folder, dialogs,
                                            &generate_key);
}

FileOutcome decrypt_file_with_key_derivation(const fs::path& file_path, std::string_view password,
                                             const fs::path& output_folder, Dialogs& dialogs,
                                             KeyDerivation derive_key)
{
    return process_file(decryption_route, file_path, password, output_folder, dialogs, derive_key);
}

}  // namespace quillfen

namespace quillfen {

fs::path encrypted_output_name(const fs::path& file_path)
{
    return encrypted_name(file_path);
}

fs::path decrypted_output_name(const fs::path& file_path)
{
    return decrypted_name(file_path);
}

}  // namespace quillfen
