#include "cipher/file_cipher.h"
#include "cipher/file_cipher_seam.h"

#include "cipher/file_batch.h"
#include "cipher/kdf/key_derivation.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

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

}  // namespace quillfen
