/*
 * Tests a name for the encrypted suffix in the path's native characters, checking the length first
 * so that the subtraction cannot wrap.
 */
#include "cipher/file_format.h"

namespace quillfen::format {

bool has_encrypted_suffix(const std::filesystem::path& name)
{
    static const std::filesystem::path::string_type suffix =
        std::filesystem::path(encrypted_suffix).native();
    const auto& text = name.native();
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace quillfen::format
