/*
 * Stores benchmark samples under their measure names and prints two closing tables from them.
 * Results::add gathers the samples while the benchmarks run, and print_summary reads them
 * afterwards. For the first table, row_value turns each entry of rows into one number from medians
 * or fastest samples, which is then held against the entry's target if it has one. The second
 * table lists the medians named in figures, scaled to a readable unit. A measure without samples
 * is no error: its ratio prints as "not run" and its figure is left out.
 */
#include "bench/results.h"

#include <algorithm>
#include <cstdio>

namespace quillfen::bench {
namespace {

// Chooses which samples row_value reads and which way round it divides them. Every ratio is worked
// out from times, the speed ratio too.
enum class Kind {
    time_ratio,          // numerator's time over denominator's: lower is better
    fastest_time_ratio,  // the same with each measure's fastest sample: steadier on a busy machine
    speed_ratio,         // the same bytes, numerator's speed over denominator's: higher is better
    value,               // the numerator's median itself
};

// How a second denominator joins the first.
enum class Join {
    none,
    sum,     // work done one after the other: the sum of both times
    slower,  // a pipeline that can go no faster than its slower stage
};

// The join fields come last and have defaults, so that a row with a single denominator can stop at
// its target.
struct Row {
    std::string_view label;
    Kind kind;
    std::string_view numerator;
    // Left empty in Kind::value rows, for which row_value returns before it looks up a
    // denominator.
    std::string_view denominator;
    // Both bounds are inclusive. print_summary tests for ' ' and '<' and takes anything else as
    // '>'.
    char target_sense;  // '<' at most, '>' at least, ' ' for information only
    // Read only when target_sense is not ' ', so the 0 in an information row is a filler and no
    // bound. It prints with two decimals, 23.8 as "<= 23.80".
    double target;
    // Takes effect only in time_ratio and speed_ratio rows; row_value has returned for the other
    // kinds before it looks at this.
    Join join = Join::none;
    std::string_view second_denominator = {};
};

using namespace measure;

// One row per line reads as a table; clang-format would break it up.
// clang-format off
const Row rows[] = {
    {"generate_key / floor", Kind::time_ratio, generate_key, floor, '<', 1.25},
    {"  the same, fastest samples", Kind::fastest_time_ratio, generate_key, floor, '<', 1.25},
    {"SHA-extensions way / floor", Kind::time_ratio, sha_extensions_way, floor, ' ', 0},
    {"OpenSSL-contexts way (the fallback) / floor", Kind::time_ratio, openssl_contexts_way, floor, ' ', 0},
    {"PKCS5_PBKDF2_HMAC / floor", Kind::time_ratio, pkcs5, floor, ' ', 0},
    {"2 SHA-extensions chains, per key / floor", Kind::time_ratio, sha_extensions_pair_way, floor, ' ', 0},
    {"8 AVX2 lanes, per key / floor", Kind::time_ratio, avx2_lanes_way, floor, ' ', 0},
    {"16 AVX-512 lanes, per key / floor", Kind::time_ratio, avx512_lanes_way, floor, ' ', 0},
    {"  the same, each call beside a floor chain", Kind::value, avx512_lanes_over_floor, {}, '<', 0.47},
    {"8 AVX2 lanes, each call beside a floor chain", Kind::value, avx2_lanes_over_floor, {}, ' ', 0},
    {"2 SHA-extensions chains, each call beside a floor chain", Kind::value, sha_extensions_pair_over_floor, {}, ' ', 0},
    {"derive_keys of 2, per key / floor", Kind::time_ratio, derive_keys_2, floor, ' ', 0},
    {"derive_keys of 16, per key / floor", Kind::time_ratio, derive_keys_16, floor, ' ', 0},
    {"CBC, 4 streams interleaved (AES-NI) / one EVP stream", Kind::speed_ratio, interleaved_aes_ni, evp_encrypt_stream, ' ', 0},
    {"CBC, 8 streams interleaved (VAES) / one EVP stream", Kind::speed_ratio, interleaved_vaes, evp_encrypt_stream, ' ', 0},
    {"OpenSSL-contexts way / PKCS5_PBKDF2_HMAC", Kind::time_ratio, openssl_contexts_way, pkcs5, '<', 1.0},
    {"tmpfs encrypt_file speed / in-memory EVP encrypt", Kind::speed_ratio, tmpfs_encrypt, evp_encrypt, '>', 0.8},
    {"tmpfs decrypt_file speed / in-memory EVP decrypt", Kind::speed_ratio, tmpfs_decrypt, evp_decrypt, '>', 0.5},
    {"  the same / (EVP encrypt + file I/O without cipher)", Kind::speed_ratio, tmpfs_encrypt, evp_encrypt, ' ', 0, Join::sum, tmpfs_input_output},
    {"  the same / (EVP decrypt + file I/O without cipher)", Kind::speed_ratio, tmpfs_decrypt, evp_decrypt, ' ', 0, Join::sum, tmpfs_input_output},
    {"disk encrypt_file speed / dd conv=fsync", Kind::speed_ratio, disk_encrypt, disk_dd, '>', 0.8},
    {"disk decrypt_file speed / dd conv=fsync", Kind::speed_ratio, disk_decrypt, disk_dd, '>', 0.8},
    {"  the same / the slower of dd and EVP encrypt", Kind::speed_ratio, disk_encrypt, disk_dd, ' ', 0, Join::slower, evp_encrypt},
    {"  the same / the slower of dd and EVP decrypt", Kind::speed_ratio, disk_decrypt, disk_dd, ' ', 0, Join::slower, evp_decrypt},
    {"peak memory growth, encrypt_file (MiB)", Kind::value, encrypt_growth, {}, '<', 16},
    {"peak memory growth, decrypt_file (MiB)", Kind::value, decrypt_growth, {}, '<', 16},
    {"disk folder encryption / generate_key per file", Kind::value, disk_folder_encrypt_ratio, {}, '<', 1.1},
    {"disk folder decryption / generate_key per file", Kind::value, disk_folder_decrypt_ratio, {}, '<', 1.1},
    {"tmpfs folder encryption / generate_key per file", Kind::value, tmpfs_folder_encrypt_ratio, {}, ' ', 0},
    {"tmpfs folder decryption / generate_key per file", Kind::value, tmpfs_folder_decrypt_ratio, {}, ' ', 0},
    {"openssl enc per file / disk folder encryption", Kind::time_ratio, openssl_tool, disk_folder_encrypt, ' ', 0},
    {"small files, batches / one at a time, encrypt", Kind::value, batch_small_encrypt_ratio, {}, '<', 0.6},
    {"small files, batches / one at a time, decrypt", Kind::value, batch_small_decrypt_ratio, {}, ' ', 0},
    {"photos, batches / one at a time, encrypt", Kind::value, batch_photos_encrypt_ratio, {}, '<', 0.6},
    {"photos, batches / one at a time, decrypt", Kind::value, batch_photos_decrypt_ratio, {}, ' ', 0},
    {"small files, batches, per file / floor, encrypt", Kind::time_ratio, batch_small_encrypt, floor, '<', 0.72},
    {"small files, one at a time, per file / floor, encrypt", Kind::time_ratio, alone_small_encrypt, floor, ' ', 0},
    {"small files, batches, per file / floor, decrypt", Kind::time_ratio, batch_small_decrypt, floor, ' ', 0},
    {"small files, one at a time, per file / floor, decrypt", Kind::time_ratio, alone_small_decrypt, floor, ' ', 0},
    {"photos, batches, per file / floor, encrypt", Kind::time_ratio, batch_photos_encrypt, floor, ' ', 0},
    {"photos, one at a time, per file / floor, encrypt", Kind::time_ratio, alone_photos_encrypt, floor, ' ', 0},
    {"sync_file_range + fdatasync each / fsync each", Kind::time_ratio, durable_batched, durable_fsync_each, ' ', 0},
    {"small files in 40 folders / (keys 16 at a time + copy)", Kind::value, tree_encrypt_ratio, {}, '<', 1.02},
    {"  the same in folders of 5", Kind::value, small_folders_encrypt_ratio, {}, ' ', 0},
    {"  the same in one folder", Kind::value, flat_encrypt_ratio, {}, ' ', 0},
    {"peak memory, a batch of 16 over encrypt_file (MiB)", Kind::value, folder_batch_extra, {}, '<', 16},
    {"peak memory, a run over 100,000 files in one folder (MiB)", Kind::value, walk_one_folder_peak, {}, '<', 23.8},
    {"  the same in 1,000 folders (MiB)", Kind::value, walk_many_folders_peak, {}, '<', 11.4},
};
// clang-format on

struct Figure {
    std::string_view label;
    std::string_view measure;
    // Multiplies the median into the printed unit: 1e3 turns seconds into ms, and 1 leaves seconds
    // or MiB as they were recorded.
    double scale;
    const char* unit;
};

// Printed in this order. A measure has to be listed here for its own median to show, even if a
// ratio above already uses it.
const Figure figures[] = {
    {"floor: 200,000 dependent compressions", floor, 1e3, "ms"},
    {"generate_key (100,000 iterations)", generate_key, 1e3, "ms"},
    {"PKCS5_PBKDF2_HMAC (100,000 iterations)", pkcs5, 1e3, "ms"},
    {"tmpfs encrypt_file", tmpfs_encrypt, 1e3, "ms"},
    {"tmpfs decrypt_file", tmpfs_decrypt, 1e3, "ms"},
    {"in-memory EVP encrypt", evp_encrypt, 1e3, "ms"},
    {"in-memory EVP decrypt", evp_decrypt, 1e3, "ms"},
    {"in-memory EVP encrypt, one stream of up to 64 MiB", evp_encrypt_stream, 1e3, "ms"},
    {"disk encrypt_file", disk_encrypt, 1e3, "ms"},
    {"disk decrypt_file", disk_decrypt, 1e3, "ms"},
    {"disk dd conv=fsync", disk_dd, 1e3, "ms"},
    {"tmpfs file I/O without cipher", tmpfs_input_output, 1e3, "ms"},
    {"generate_key, once per small file", keys_for_folder, 1, "s"},
    {"disk folder encryption", disk_folder_encrypt, 1, "s"},
    {"disk folder decryption", disk_folder_decrypt, 1, "s"},
    {"tmpfs folder encryption", tmpfs_folder_encrypt, 1, "s"},
    {"tmpfs folder decryption", tmpfs_folder_decrypt, 1, "s"},
    {"openssl enc, one process per file", openssl_tool, 1, "s"},
    {"small files in batches, encrypt, per file", batch_small_encrypt, 1e3, "ms"},
    {"small files one at a time, encrypt, per file", alone_small_encrypt, 1e3, "ms"},
    {"small files in batches, decrypt, per file", batch_small_decrypt, 1e3, "ms"},
    {"small files one at a time, decrypt, per file", alone_small_decrypt, 1e3, "ms"},
    {"photos in batches, encrypt, per file", batch_photos_encrypt, 1e3, "ms"},
    {"photos one at a time, encrypt, per file", alone_photos_encrypt, 1e3, "ms"},
    {"photos in batches, decrypt, per file", batch_photos_decrypt, 1e3, "ms"},
    {"photos one at a time, decrypt, per file", alone_photos_decrypt, 1e3, "ms"},
    {"durable: fsync each, per small file", durable_fsync_each, 1e3, "ms"},
    {"durable: sync_file_range + fdatasync each, per small file", durable_batched, 1e3, "ms"},
    {"peak memory growth, a batch of 16 large files", folder_batch_growth, 1, "MiB"},
};

// Works out a row's measured number, or nullopt when a sample it needs is absent or a time cannot
// serve in a ratio. The kinds are told apart by early returns: fastest samples first, then plain
// values, and what remains is a ratio of medians.
std::optional<double> row_value(const Results& results, const Row& row)
{
    if (row.kind == Kind::fastest_time_ratio) {
        const auto numerator = results.fastest(row.numerator);
        const auto denominator = results.fastest(row.denominator);
        // The optionals are tested before they are dereferenced, and the divisor must be above
        // zero.
        if (!numerator || !denominator || *denominator <= 0) {
            return std::nullopt;
        }
        return *numerator / *denominator;
    }
    const auto numerator = results.median(row.numerator);
    if (!numerator) {
        return std::nullopt;
    }
    // Must come before the denominator is looked up, since these rows name none. The median passes
    // through as it is, without the check for positive numbers that the ratios below get.
    if (row.kind == Kind::value) {
        return numerator;
    }
    // Not const, because a join replaces it with the combined time.
    auto denominator = results.median(row.denominator);
    if (row.join != Join::none) {
        const auto second = results.median(row.second_denominator);
        // Both parts are required: a sum or maximum over one of them would pass for the full
        // comparison.
        if (!denominator || !second) {
            return std::nullopt;
        }
        // These are times, so the slower stage is the larger one. With 0.5 s of cipher and 0.3 s
        // of file I/O, sum gives 0.8 s and slower gives 0.5 s.
        denominator =
            row.join == Join::sum ? *denominator + *second : std::max(*denominator, *second);
    }
    // Both sides must be positive, because the numerator becomes the divisor in a speed ratio.
    if (!denominator || *denominator <= 0 || *numerator <= 0) {
        return std::nullopt;
    }
    // Speed is bytes over time, and with equal bytes the ratio of speeds is the inverse ratio of
    // times. If encrypt_file takes 2.0 s and its denominator 1.6 s, the speed ratio is 1.6 / 2.0 =
    // 0.8.
    return row.kind == Kind::time_ratio ? *numerator / *denominator : *denominator / *numerator;
}

}  // namespace

void Results::add(std::string_view measure, double value)
{
    // The map's std::less<> lets find compare a string_view directly, so a std::string key is
    // built only for a measure's first sample.
    auto found = samples_.find(measure);
    if (found == samples_.end()) {
        found = samples_.emplace(std::string(measure), std::vector<double>{}).first;
    }
    found->second.push_back(value);
}

// The middle sample, or the mean of the two middle ones when their number is even; nullopt for a
// measure without samples.
std::optional<double> Results::median(std::string_view measure) const
{
    const auto found = samples_.find(measure);
    if (found == samples_.end() || found->second.empty()) {
        return std::nullopt;
    }
    // Sorts a copy: the method is const, and the stored samples keep the order in which they were
    // added.
    auto values = found->second;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Samples 3, 1, 2 give middle 1 and the median 2; samples 1, 2, 3, 10 give middle 2 and (2 +
    // 3) / 2 = 2.5. An even count is at least 2 here, so middle - 1 stays in range.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The smallest sample, which is the fastest only where the measure is a time. nullopt without
// samples, so min_element's result can be dereferenced.
std::optional<double> Results::fastest(std::string_view measure) const
{
    const auto found = samples_.find(measure);
    if (found == samples_.end() || found->second.empty()) {
        return std::nullopt;
    }
    return *std::min_element(found->second.begin(), found->second.end());
}

std::size_t Results::sample_count(std::string_view measure) const
{
    const auto found = samples_.find(measure);
    return found == samples_.end() ? 0 : found->second.size();
}

void print_summary(const Results& results, const std::string& setting, std::ostream& out)
{
    // Shared by all formatted lines. snprintf cuts a longer line to 199 characters and its
    // terminator; setting goes straight to the stream and has no such limit.
    char line[200];
    out << "\nQuillfen bench summary (medians of each measure's samples)\n" << setting << "\n\n";
    std::snprintf(line, sizeof line, "%-56s %10s  %-8s %s\n", "ratio", "measured", "target", "");
    out << line;
    for (const Row& row : rows) {
        const auto value = row_value(results, row);
        // Stays empty for an information row, which leaves the column blank. "<= 23.80" is 8
        // characters and just fills the %-8s column.
        char target[16] = "";
        if (row.target_sense != ' ') {
            std::snprintf(target, sizeof target, "%s %.2f",
                          row.target_sense == '<' ? "<=" : ">=", row.target);
        }
        const char* verdict = "";
        if (value && row.target_sense != ' ') {
            // Compares the unrounded value: 1.2504 prints as 1.250 and still misses a target of
            // 1.25.
            const bool met = row.target_sense == '<' ? *value <= row.target : *value >= row.target;
            verdict = met ? "met" : "MISSED";
        }
        if (value) {
            // A string_view need not end in a null character, which %s relies on, so the label is
            // copied into a std::string that lives until the call is over.
            std::snprintf(line, sizeof line, "%-56s %10.3f  %-8s %s\n",
                          std::string(row.label).c_str(), *value, target, verdict);
        } else {
            // The target is still shown, but there is no verdict, so a benchmark that was filtered
            // out does not count as a miss.
            std::snprintf(line, sizeof line, "%-56s %10s  %-8s\n", std::string(row.label).c_str(),
                          "not run", target);
        }
        out << line;
    }
    out << "\n";
    std::snprintf(line, sizeof line, "%-56s %10s  %s\n", "figure", "median", "samples");
    out << line;
    for (const Figure& figure : figures) {
        // A figure without samples gets no line at all, unlike a ratio above.
        if (const auto value = results.median(figure.measure)) {
            // A median of 0.0425 s with scale 1e3 prints as 42.500 ms, followed by the number of
            // samples behind it.
            std::snprintf(line, sizeof line, "%-56s %8.3f %-2s %zu\n",
                          std::string(figure.label).c_str(), *value * figure.scale, figure.unit,
                          results.sample_count(figure.measure));
            out << line;
        }
    }
}

}  // namespace quillfen::bench
