#include "support/key_interference.h"

#include "cipher/file_cipher_seam.h"
#include "cipher/kdf/key_derivation.h"

namespace quillfen::testing {
namespace {

// The seam takes a plain function pointer, which cannot capture.
const std::function<void()>* current_meanwhile = nullptr;

SecureBuffer key_with_interference(std::string_view password, std::span<const std::uint8_t> salt)
{
    (*current_meanwhile)();
    return generate_key(password, salt);
}

}  // namespace

FileOutcome decrypt_while_deriving_key(const std::filesystem::path& file_path,
                                       std::string_view password,
                                       const std::filesystem::path& output_folder, Dialogs& dialogs,
                                       const std::function<void()>& meanwhile)
{
    current_meanwhile = &meanwhile;
    const FileOutcome outcome = decrypt_file_with_key_derivation(file_path, password, output_folder,
                                                                 dialogs, &key_with_interference);
    current_meanwhile = nullptr;
    return outcome;
}

}  // namespace quillfen::testing
