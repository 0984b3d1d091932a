/*
 * Builds the hidden name a file carries until it is complete, a dot, the final name, a tag and
 * ".partial", shortening only the final name when the whole would be too long.
 */
#include "platform/files.h"

#include <cstdint>
#include <random>

namespace quillfen::platform {

namespace fs = std::filesystem;

fs::path temporary_name_for(const fs::path& final_name, std::string_view tag)
{
    using string_type = fs::path::string_type;
    // Both POSIX file systems (bytes) and NTFS (UTF-16 units) cap a name at 255.
    constexpr std::size_t name_limit = 255;

    std::string tail_text = ".";
    tail_text += tag;
    tail_text += ".partial";
    const string_type tail = fs::path(tail_text).native();
    string_type base = final_name.native();
    // The 1 is the leading dot. A six-character tag makes the tail 15 units, which leaves 239 for
    // the base.
    const std::size_t room = name_limit - 1 - tail.size();
    if (base.size() > room) {
        std::size_t cut = room;
        // Do not split a UTF-8 sequence or a UTF-16 surrogate pair.
        if constexpr (sizeof(typename string_type::value_type) == 1) {
            // base[cut] is the first byte dropped. If a two-byte character sits at 238 and 239,
            // cut moves back to 238 and both bytes go.
            while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) {
                --cut;
            }
        } else {
            const auto unit = static_cast<std::uint32_t>(base[cut]);
            if (cut > 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
                --cut;
            }
        }
        base.resize(cut);
    }
    string_type name = fs::path(".").native();
    name += base;
    name += tail;
    return fs::path(name);
}

std::string random_tag()
{
    std::random_device entropy;
    // 36 characters in six places give about 2.2 billion tags, so a clash is unlikely but
    // possible, and creation must still be exclusive.
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tag(6, ' ');
    for (char& c : tag) {
        c = alphabet[entropy() % alphabet.size()];
    }
    return tag;
}

}  // namespace quillfen::platform
