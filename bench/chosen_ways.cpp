#include "bench/chosen_ways.h"

#include "cipher/cbc/aes_cbc_interleaved.h"
#include "cipher/kdf/key_way_checks.h"
#include "cipher/kdf/key_ways.h"

#include <cstddef>
#include <string>

namespace quillfen::bench {
namespace {

// The largest batch: derive_keys is never given more pending keys at once.
constexpr std::size_t widest_batch = widest_key_way_width;

// As derive_keys takes it: the choice for this many pending keys, or OpenSSL
// where that way failed its known answer.
KeyWay way_taken(std::size_t pending, KeyWayChecks& checks)
{
    const KeyWay way = key_way_for(pending);
    return way == KeyWay::openssl || checks.passed(way) ? way : KeyWay::openssl;
}

std::string pending_range(std::size_t first, std::size_t last)
{
    return first == last ? std::to_string(first) + " pending"
                         : std::to_string(first) + " to " + std::to_string(last) + " pending";
}

}  // namespace

void print_chosen_ways(std::ostream& out)
{
    out << "\nways chosen on this processor\n";
    KeyWayChecks checks;
    for (std::size_t first = 1; first <= widest_batch;) {
        const KeyWay way = way_taken(first, checks);
        std::size_t last = first;
        while (last < widest_batch && way_taken(last + 1, checks) == way) {
            ++last;
        }
        out << "  keys, " << pending_range(first, last) << ": " << key_way_name(way) << " ("
            << key_way_width(way) << " at once)\n";
        first = last + 1;
    }
    const CbcInterleave cbc = best_cbc_interleave();
    out << "  CBC encryption, 2 or more files of a batch: " << cbc_interleave_name(cbc) << " ("
        << cbc_interleave_width(cbc) << " streams at once)\n"
        << "  CBC encryption of a file alone, and all decryption: openssl (one stream)\n";
}

}  // namespace quillfen::bench
