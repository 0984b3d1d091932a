/*
 * Runs one decryption with its key derivation wrapped, so that the test's own function runs first
 * and the real derivation follows.
 */
#include "support/key_interference.h"

#include "cipher/file_batch.h"

namespace quillfen::testing {

FileOutcome decrypt_while_deriving_key(const std::filesystem::path& file_path,
                                       std::string_view password,
                                       const std::filesystem::path& output_folder, Dialogs& dialogs,
                                       const std::function<void()>& meanwhile)
{
    FileBatchSeams seams;
    // Held by reference, which is enough while the caller's function outlives the call below.
    seams.derive_keys = [&meanwhile](std::span<const KeyRequest> requests) {
        meanwhile();
        return derive_keys(requests);
    };
    return process_file_alone(file_decryption, file_path, password, output_folder, dialogs,
                              std::move(seams));
}

}  // namespace quillfen::testing
