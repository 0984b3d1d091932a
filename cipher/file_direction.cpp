/*
 * Gives each direction its table of naming function and box texts, and decides by the one suffix
 * which names a direction takes and what its output is called, so that decryption accepts what
 * encryption names.
 */
#include "cipher/file_direction.h"

#include "cipher/cipher_error.h"
#include "cipher/cipher_texts.h"
#include "cipher/file_format.h"

#include <string>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

std::string quoted_suffix()
{
    // Built piece by piece: GCC 12 warns wrongly (-Wrestrict) about
    // a literal + std::string here.
    std::string quoted(1, '"');
    quoted += format::encrypted_suffix;
    quoted += '"';
    return quoted;
}

}  // namespace

const FileDirection file_encryption{
    .encrypts = true,
    .output_name = &encrypted_output_name,
    .exists_prefix = cipher_texts::encrypted_exists_prefix,
    .error_prefix = cipher_texts::encryption_error_prefix,
    .doing = cipher_texts::encryption_doing,
};

const FileDirection file_decryption{
    .encrypts = false,
    .output_name = &decrypted_output_name,
    .exists_prefix = cipher_texts::decrypted_exists_prefix,
    .error_prefix = cipher_texts::decryption_error_prefix,
    .doing = cipher_texts::decryption_doing,
};

// For a.enc the suffix test is true: true != true, so encryption leaves the file, and true !=
// false, so decryption takes it.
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
        throw CipherError(std::string(cipher_texts::name_lacks_suffix) + quoted_suffix());
    }
    // A copy, because native() refers into the temporary path that filename() returns.
    const fs::path::string_type name = file_path.filename().native();
    // Both lengths are in native characters: a.txt.enc has 9, less 4 leaves a.txt.
    const auto stem =
        name.substr(0, name.size() - fs::path(format::encrypted_suffix).native().size());
    const fs::path result(stem);
    // The name .enc leaves nothing, while ..enc and ...enc would leave the folder names . and ..
    // instead of a file name.
    if (stem.empty() || result == "." || result == "..") {
        throw CipherError(std::string(cipher_texts::removing_suffix) + quoted_suffix() +
                          std::string(cipher_texts::leaves_no_name));
    }
    return result;
}

}  // namespace quillfen
