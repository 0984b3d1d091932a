#include "cipher/kdf/key_derivation.h"

#include "cipher/file_format.h"
#include "cipher/cipher_error.h"
#include "cipher/kdf/pbkdf2_sha256.h"

#include <limits>

namespace quillfen {
namespace {

constexpr std::string_view input_too_long = "key derivation input too long";
constexpr std::string_view no_iterations = "key derivation needs at least one iteration";

constexpr std::size_t largest_input = static_cast<std::size_t>(std::numeric_limits<int>::max());

}  // namespace

void check_key_derivation_lengths(std::string_view password, std::span<const std::uint8_t> salt,
                                  unsigned iterations, std::size_t key_length)
{
    if (password.size() > largest_input || salt.size() > largest_input ||
        iterations > static_cast<unsigned>(largest_input) || key_length > largest_input) {
        throw CipherError(std::string(input_too_long));
    }
}

void check_key_derivation_iterations(unsigned iterations)
{
    if (iterations == 0) {
        throw CipherError(std::string(no_iterations));
    }
}

SecureBuffer pbkdf2_hmac_sha256(std::string_view password, std::span<const std::uint8_t> salt,
                                unsigned iterations, std::size_t key_length)
{
    check_key_derivation_lengths(password, salt, iterations, key_length);
    check_key_derivation_iterations(iterations);
    SecureBuffer key(key_length);
    if (pbkdf2_sha256::sha_extensions_usable()) {
        pbkdf2_sha256::derive_with_sha_extensions(password, salt, iterations, key.span());
    } else {
        pbkdf2_sha256::derive_with_openssl(password, salt, iterations, key.span());
    }
    return key;
}

SecureBuffer generate_key(std::string_view password, std::span<const std::uint8_t> salt)
{
    return pbkdf2_hmac_sha256(password, salt, format::pbkdf2_iterations, format::key_size);
}

}  // namespace quillfen
