#include "cipher/kdf/key_ways.h"
#include "cipher/kdf/key_way_checks.h"

#include "cipher/cipher_error.h"
#include "cipher/cipher_texts.h"
#include "cipher/cpu_features.h"
#include "cipher/file_format.h"
#include "cipher/kdf/avx2/sha256_lanes_avx2.h"
#include "cipher/kdf/avx512/sha256_lanes_avx512.h"
#include "cipher/kdf/pbkdf2_lanes.h"
#include "cipher/kdf/pbkdf2_sha256.h"
#include "cipher/kdf/shani/sha256_shani.h"
#include "cipher/secret_memory.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace quillfen {
namespace {

using cipher_texts::no_iterations;

// OpenSSL's PBKDF2 takes its lengths and count as int: every way refuses
// what it would refuse, so that all refuse the same.
constexpr std::size_t largest_input = static_cast<std::size_t>(std::numeric_limits<int>::max());

// Published PBKDF2-HMAC-SHA256 answers (the "password"/"salt" set), 4,096
// iterations, the first 32 bytes. Lanes alternate between the two, so a way
// that mixes up lanes fails as well as one that computes wrongly.
struct KnownAnswer {
    std::string_view password;
    std::string_view salt;
    std::array<std::uint8_t, 32> key;
};
constexpr unsigned known_answer_iterations = 4096;
constexpr KnownAnswer known_answers[] = {
    {"password", "salt", {0xc5, 0xe4, 0x78, 0xd5, 0x92, 0x88, 0xc8, 0x41, 0xaa, 0x53, 0x0d,
                          0xb6, 0x84, 0x5c, 0x4c, 0x8d, 0x96, 0x28, 0x93, 0xa0, 0x01, 0xce,
                          0x4e, 0x11, 0xa4, 0x96, 0x38, 0x73, 0xaa, 0x98, 0x13, 0x4a}},
    {"passwordPASSWORDpassword",
     "saltSALTsaltSALTsaltSALTsaltSALTsalt",
     {0x34, 0x8c, 0x89, 0xdb, 0xcb, 0xd3, 0x2b, 0x2f, 0x32, 0xd8, 0x14,
      0xb8, 0x11, 0x6e, 0x84, 0xcf, 0x2b, 0x17, 0x34, 0x7e, 0xbc, 0x18,
      0x00, 0x18, 0x1c, 0x4e, 0x2a, 0x1f, 0xb8, 0xdd, 0x53, 0xe1}},
};

// A view, not a copy: the text must outlive the span, as the literals in known_answers do.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Goes through the whole batch before the first key is derived, so one input that is too long
// refuses all the requests.
void check_inputs(std::span<const KeyRequest> requests, unsigned iterations)
{
    // Zero has to stop here: run_lanes passes on iterations - 1, which would wrap to the largest
    // unsigned value.
    if (iterations == 0) {
        throw CipherError(std::string(no_iterations));
    }
    if (iterations > static_cast<unsigned>(largest_input)) {
        throw CipherError(std::string(cipher_texts::key_input_too_long));
    }
    for (const KeyRequest& request : requests) {
        if (request.password.size() > largest_input || request.salt.size() > largest_input) {
            throw CipherError(std::string(cipher_texts::key_input_too_long));
        }
    }
}

// The ways' runs: keys[i] for requests[i], at most the way's width of them.

void run_openssl(std::span<const KeyRequest> requests, unsigned iterations,
                 std::span<SecureBuffer> keys)
{
    for (std::size_t i = 0; i < requests.size(); ++i) {
        keys[i] = SecureBuffer(format::key_size);
        pbkdf2_sha256::derive_with_openssl(requests[i].password, requests[i].salt, iterations,
                                           keys[i].span());
    }
}

void run_sha_extensions(std::span<const KeyRequest> requests, unsigned iterations,
                        std::span<SecureBuffer> keys)
{
    for (std::size_t i = 0; i < requests.size(); ++i) {
        keys[i] = SecureBuffer(format::key_size);
        pbkdf2_sha256::derive_with_sha_extensions(requests[i].password, requests[i].salt,
                                                  iterations, keys[i].span());
    }
}

// The lane ways: each lane's start in portable code, then the way's chains.
template <class Chains>
void run_lanes(Chains chains, std::span<const KeyRequest> requests, unsigned iterations,
               std::span<SecureBuffer> keys)
{
    // The lanes' keyed states live in the locked memory of secrets.
    struct Lanes : InSecretMemory<> {
        std::array<pbkdf2_lanes::Lane, widest_key_way_width> lanes;
    };
    const auto held = std::make_unique<Lanes>();
    auto& lanes = held->lanes;
    const std::size_t count = std::min(requests.size(), lanes.size());
    for (std::size_t i = 0; i < count; ++i) {
        pbkdf2_lanes::start_lane(requests[i].password, requests[i].salt, lanes[i]);
    }
    chains(std::span(lanes).first(count), iterations - 1);
    for (std::size_t i = 0; i < count; ++i) {
        keys[i] = SecureBuffer(format::key_size);
        pbkdf2_lanes::lane_key(lanes[i], keys[i].span().first<32>());
    }
}

void run_sha_extensions_pair(std::span<const KeyRequest> requests, unsigned iterations,
                             std::span<SecureBuffer> keys)
{
    run_lanes(&pbkdf2_lanes::run_sha_extensions_pair, requests, iterations, keys);
}

// A lane way whose kernel takes its lanes transposed (sha256_lanes_kernels.h).
template <unsigned width, sha256_lanes::Kernel kernel>
void run_transposed(std::span<const KeyRequest> requests, unsigned iterations,
                    std::span<SecureBuffer> keys)
{
    run_lanes([](std::span<pbkdf2_lanes::Lane> lanes,
                 unsigned further) { pbkdf2_lanes::run_transposed(lanes, further, width, kernel); },
              requests, iterations, keys);
}

using WayRun = void (*)(std::span<const KeyRequest> requests, unsigned iterations,
                        std::span<SecureBuffer> keys);

struct KeyWayRow {
    KeyWay way;
    std::string_view name;
    std::size_t width;
    // What the processor must have; none for a way that runs everywhere.
    bool CpuFeatures::*needs;
    // Whether this build has the way's code (its folder's CMakeLists.txt).
    bool compiled;
    WayRun run;
};

// One row per way, in KeyWay's order. A new way is a folder below this one
// with its code and a row here.
constexpr KeyWayRow key_way_rows[] = {
    {KeyWay::openssl, "openssl", 1, nullptr, true, &run_openssl},
    {KeyWay::sha_extensions, "sha_extensions", 1, &CpuFeatures::sha_extensions,
     sha256_shani::compiled, &run_sha_extensions},
    {KeyWay::sha_extensions_pair, "sha_extensions_pair", pbkdf2_lanes::sha_pair_width,
     &CpuFeatures::sha_extensions, sha256_shani::compiled, &run_sha_extensions_pair},
    {KeyWay::avx2_lanes, "avx2_lanes", sha256_lanes::avx2::lanes, &CpuFeatures::avx2,
     sha256_lanes::avx2::compiled,
     &run_transposed<sha256_lanes::avx2::lanes, &sha256_lanes::avx2::pbkdf2_chains>},
    {KeyWay::avx512_lanes, "avx512_lanes", sha256_lanes::avx512::lanes, &CpuFeatures::avx512,
     sha256_lanes::avx512::compiled,
     &run_transposed<sha256_lanes::avx512::lanes, &sha256_lanes::avx512::pbkdf2_chains>},
};

constexpr bool rows_follow_the_ways()
{
    if (std::size(key_way_rows) != all_key_ways.size()) {
        return false;
    }
    for (std::size_t i = 0; i < all_key_ways.size(); ++i) {
        if (key_way_rows[i].way != all_key_ways[i] ||
            static_cast<std::size_t>(all_key_ways[i]) != i ||
            key_way_rows[i].width > widest_key_way_width ||
            key_way_rows[i].width > sha256_lanes::widest) {
            return false;
        }
    }
    return true;
}
static_assert(rows_follow_the_ways());

const KeyWayRow& row_of(KeyWay way) noexcept
{
    return key_way_rows[static_cast<std::size_t>(way)];
}

}  // namespace

std::string_view key_way_name(KeyWay way) noexcept
{
    return row_of(way).name;
}

std::size_t key_way_width(KeyWay way) noexcept
{
    return row_of(way).width;
}

bool key_way_usable(KeyWay way) noexcept
{
    return way_can_run(row_of(way).compiled, row_of(way).needs);
}

void run_key_way(KeyWay way, std::span<const KeyRequest> requests, unsigned iterations,
                 std::span<SecureBuffer> keys)
{
    row_of(way).run(requests, iterations, keys);
}

void KeyWayChecks::run(KeyWay way, std::span<const KeyRequest> requests, unsigned iterations,
                       std::span<SecureBuffer> keys) const
{
    run_key_way(way, requests, iterations, keys);
    if (fault_ != nullptr) {
        fault_(way, keys.first(requests.size()));
    }
}

bool KeyWayChecks::passed(KeyWay way)
{
    auto& result = passed_[static_cast<std::size_t>(way)];
    if (!result && !key_way_usable(way)) {
        result = false;
    }
    if (!result) {
        const std::size_t width = key_way_width(way);
        std::vector<KeyRequest> requests;
        for (std::size_t i = 0; i < width; ++i) {
            const KnownAnswer& answer = known_answers[i % std::size(known_answers)];
            requests.push_back({answer.password, bytes_of(answer.salt)});
        }
        std::vector<SecureBuffer> keys(width);
        run(way, requests, known_answer_iterations, keys);
        bool all_match = true;
        for (std::size_t i = 0; i < width; ++i) {
            const auto& expected = known_answers[i % std::size(known_answers)].key;
            all_match = all_match && keys[i].size() == expected.size() &&
                        std::equal(expected.begin(), expected.end(), keys[i].data());
        }
        result = all_match;
    }
    return *result;
}

const KeyWayCosts& KeyWayChecks::costs()
{
    if (!costs_) {
        costs_ = timing_();
    }
    return *costs_;
}

KeyWay KeyWayChecks::planned(std::size_t pending)
{
    return key_way_for(pending, costs());
}

KeyWay KeyWayChecks::taken(std::size_t pending)
{
    const KeyWay way = planned(pending);
    return way == KeyWay::openssl || passed(way) ? way : KeyWay::openssl;
}

std::vector<SecureBuffer> derive_keys_checked(std::span<const KeyRequest> requests,
                                              unsigned iterations, KeyWayChecks& checks,
                                              const std::function<void()>& between_runs)
{
    check_inputs(requests, iterations);
    std::vector<SecureBuffer> keys(requests.size());
    for (std::size_t done = 0; done < requests.size();) {
        if (done != 0 && between_runs) {
            between_runs();
        }
        const KeyWay way = checks.taken(requests.size() - done);
        const std::size_t count = std::min(key_way_width(way), requests.size() - done);
        checks.run(way, requests.subspan(done, count), iterations,
                   std::span(keys).subspan(done, count));
        done += count;
    }
    return keys;
}

std::vector<SecureBuffer> derive_keys_by(KeyWay way, std::span<const KeyRequest> requests,
                                         unsigned iterations)
{
    if (!key_way_usable(way)) {
        throw CipherError(std::string(cipher_texts::key_way_not_usable));
    }
    check_inputs(requests, iterations);
    std::vector<SecureBuffer> keys(requests.size());
    for (std::size_t done = 0; done < requests.size();) {
        // The last run may be short: 20 requests on eight lanes go as 8, 8 and 4.
        const std::size_t count = std::min(key_way_width(way), requests.size() - done);
        run_key_way(way, requests.subspan(done, count), iterations,
                    std::span(keys).subspan(done, count));
        done += count;
    }
    return keys;
}

}  // namespace quillfen
