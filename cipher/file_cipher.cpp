#include "cipher/file_cipher.h"
#include "cipher/file_cipher_seam.h"

#include "cipher/file_batch.h"
#include "cipher/file_format.h"
#include "cipher/kdf/key_derivation.h"
#include "cipher/cipher_error.h"

#include <string>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

std::string quoted_suffix()
{
    return "\"" + std::string(format::encrypted_suffix) + "\"";
}

FileOutcome process_file(const FileDirection& direction, const fs::path& file_path,
                         std::string_view password, const fs::path& output_folder, Dialogs& dialogs,
                         FileBatchSeams seams = {})
{
    FileOutcome outcome = FileOutcome::failed;
    FileBatch batch(
        direction, password, output_folder, dialogs,
        [&](const fs::path&, FileOutcome file_outcome) { outcome = file_outcome; },
        std::move(seams), 1);
    batch.add(file_path);
    batch.finish();
    return outcome;
}

}  // namespace

const FileDirection file_encryption{
    .encrypts = true,
    .output_name = &encrypted_output_name,
    .exists_prefix = "Encrypted file already exists: ",
    .error_prefix = "An error occurred during encryption: ",
    .doing = "cannot encrypt",
};

const FileDirection file_decryption{
    .encrypts = false,
    .output_name = &decrypted_output_name,
    .exists_prefix = "Decrypted file already exists: ",
    .error_prefix = "An error occurred during decryption: ",
    .doing = "cannot decrypt",
};

FileOutcome encrypt_file(const fs::path& file_path, std::string_view password,
                         const fs::path& output_folder, Dialogs& dialogs)
{
    return process_file(file_encryption, file_path, password, output_folder, dialogs);
}

FileOutcome decrypt_file(const fs::path& file_path, std::string_view password,
                         const fs::path& output_folder, Dialogs& dialogs)
{
    return process_file(file_decryption, file_path, password, output_folder, dialogs);
}

FileOutcome decrypt_file_with_key_derivation(const fs::path& file_path, std::string_view password,
                                             const fs::path& output_folder, Dialogs& dialogs,
                                             KeyDerivation derive_key)
{
    FileBatchSeams seams;
    seams.derive_keys = [derive_key](std::span<const KeyRequest> requests) {
        std::vector<SecureBuffer> keys;
        for (const KeyRequest& request : requests) {
            keys.push_back(derive_key(request.password, request.salt));
        }
        return keys;
    };
    return process_file(file_decryption, file_path, password, output_folder, dialogs,
                        std::move(seams));
}

fs::path encrypted_output_name(const fs::path& file_path)
{
    fs::path name = file_path.filename();
    name += format::encrypted_suffix;
    return name;
}

fs::path decrypted_output_name(const fs::path& file_path)
{
    if (!format::has_encrypted_suffix(file_path.filename())) {
        throw CipherError("the file name does not end in " + quoted_suffix());
    }
    const fs::path::string_type name = file_path.filename().native();
    const auto stem =
        name.substr(0, name.size() - fs::path(format::encrypted_suffix).native().size());
    const fs::path result(stem);
    if (stem.empty() || result == "." || result == "..") {
        throw CipherError("removing " + quoted_suffix() + " from the name leaves no file name");
    }
    return result;
}

}  // namespace quillfen
