#include "cipher/key_derivation.h"

#include "cipher/file_format.h"
#include "cipher/way_checks.h"

namespace quillfen {

std::vector<SecureBuffer> derive_keys(std::span<const KeyRequest> requests)
{
    return derive_keys(requests, {});
}

std::vector<SecureBuffer> derive_keys(std::span<const KeyRequest> requests,
                                      const std::function<void()>& between_runs)
{
    return derive_keys_checked(requests, format::pbkdf2_iterations, process_way_checks().keys,
                               between_runs);
}

SecureBuffer generate_key(std::string_view password, std::span<const std::uint8_t> salt)
{
    const KeyRequest request{password, salt};
    return std::move(derive_keys({&request, 1}).front());
}

}  // namespace quillfen
