#include "bench/chosen_ways.h"

#include "cipher/file_format.h"
#include "cipher/way_checks.h"

#include <cstddef>
#include <iomanip>
#include <string>

namespace quillfen::bench {
namespace {

// The largest batch: derive_keys is never given more pending keys at once.
constexpr std::size_t widest_batch = widest_key_way_width;

std::string pending_range(std::size_t first, std::size_t last)
{
    return first == last ? std::to_string(first) + " pending"
                         : std::to_string(first) + " to " + std::to_string(last) + " pending";
}

}  // namespace

void print_chosen_ways(std::ostream& out)
{
    out << "\nways chosen on this processor\n";
    // As the process measured them before its first key.
    const KeyWayCosts& costs = process_way_checks().keys.costs();
    out << "  measured, one run of each way at 100,000 iterations (timed in " << std::fixed
        << std::setprecision(0) << costs.measuring_ns / 1e3 << " us):";
    for (const KeyWay way : all_key_ways) {
        const double ns = costs.per_iteration_ns[static_cast<std::size_t>(way)];
        if (ns < KeyWayCosts::unusable) {
            out << " " << key_way_name(way) << " " << std::setprecision(1)
                << ns * format::pbkdf2_iterations / 1e6 << " ms;";
        }
    }
    out << std::defaultfloat << "\n";
    for (std::size_t first = 1; first <= widest_batch;) {
        const KeyWay way = key_way_taken(first);
        std::size_t last = first;
        while (last < widest_batch && key_way_taken(last + 1) == way) {
            ++last;
        }
        out << "  keys, " << pending_range(first, last) << ": " << key_way_name(way) << " ("
            << key_way_width(way) << " at once)\n";
        first = last + 1;
    }
    const CbcInterleave cbc = cbc_way_taken(2);
    out << "  CBC encryption, 2 or more files of a batch: " << cbc_interleave_name(cbc) << " ("
        << cbc_interleave_width(cbc) << " streams at once)\n"
        << "  CBC encryption of a file alone, and all decryption: "
        << cbc_interleave_name(cbc_way_taken(1)) << " (one stream)\n";
}

}  // namespace quillfen::bench
