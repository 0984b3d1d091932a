#include "cipher/file_direction.h"

#include "cipher/cipher_error.h"
#include "cipher/file_format.h"

#include <string>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

std::string quoted_suffix()
{
    return "\"" + std::string(format::encrypted_suffix) + "\"";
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

bool takes_name(const FileDirection& direction, const fs::path& name)
{
    // What encryption writes, decryption takes.
    return format::has_encrypted_suffix(name) != direction.encrypts;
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
