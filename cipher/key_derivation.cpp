#include "cipher/key_derivation.h"

#include "cipher/kdf/key_ways.h"

namespace quillfen {

SecureBuffer generate_key(std::string_view password, std::span<const std::uint8_t> salt)
{
    const KeyRequest request{password, salt};
    return std::move(derive_keys({&request, 1}).front());
}

}  // namespace quillfen
