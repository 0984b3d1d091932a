// Temporary names (files.h): the final name, cut to fit, with a random tag.

#include "platform/files.h"

#include <cstdint>
#include <mutex>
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
    // One generator for the process, seeded once: a std::random_device per
    // name cost more than the rest of a small file's way to its temporary.
    // The tags need not be unpredictable, only rarely repeated: a temporary
    // is created exclusively (O_EXCL, CREATE_NEW) and a name taken is tried
    // again with the next tag, so a name guessed in advance only costs a
    // retry and never leads a byte into another file.
    static std::mutex mutex;
    static std::mt19937 generator = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937(seed);
    }();
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::string tag(6, ' ');
    const std::lock_guard lock(mutex);
    for (char& c : tag) {
        c = alphabet[letter(generator)];
    }
    return tag;
}

}  // namespace quillfen::platform
