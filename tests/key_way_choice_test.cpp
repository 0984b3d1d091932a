// Which way derives a number of pending keys: chosen from what each way
// costs, as timed on this processor, never from a count fixed for another;
// the same costs always give the same choice, and whatever the costs say,
// the keys are OpenSSL's.

#include "cipher/kdf/key_ways.h"
#include "support/openssl_pbkdf2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quillfen {
namespace {

using enum KeyWay;
using Bytes = std::vector<std::uint8_t>;

KeyWayCosts costs_of(std::initializer_list<std::pair<KeyWay, double>> ways)
{
    KeyWayCosts costs;
    for (const auto& [way, ns] : ways) {
        costs.per_iteration_ns[static_cast<std::size_t>(way)] = ns;
    }
    return costs;
}

// Nanoseconds per iteration of one run of each way, all its lanes at once,
// in the proportions seen on kinds of processor: two SHA chains barely
// dearer than one; AVX-512's sixteen lanes as dear as 7.7 keys on two SHA
// chains on one processor and as 13 on another; eight AVX2 lanes a little
// cheaper than four keys by OpenSSL.
const KeyWayCosts sha_only =
    costs_of({{openssl, 300}, {sha_extensions, 40}, {sha_extensions_pair, 42}});
const KeyWayCosts pair_no_gain =
    costs_of({{openssl, 300}, {sha_extensions, 40}, {sha_extensions_pair, 84}});
const KeyWayCosts avx512_cheap = costs_of({{openssl, 300},
                                           {sha_extensions, 40},
                                           {sha_extensions_pair, 44},
                                           {avx2_lanes, 400},
                                           {avx512_lanes, 170}});
const KeyWayCosts avx512_dear = costs_of({{openssl, 300},
                                          {sha_extensions, 40},
                                          {sha_extensions_pair, 44},
                                          {avx2_lanes, 400},
                                          {avx512_lanes, 286}});
const KeyWayCosts avx2_only = costs_of({{openssl, 300}, {avx2_lanes, 1100}});
const KeyWayCosts avx512_without_sha =
    costs_of({{openssl, 300}, {avx2_lanes, 1100}, {avx512_lanes, 1400}});
const KeyWayCosts openssl_only = costs_of({{openssl, 300}});
const KeyWayCosts nothing = costs_of({});

TEST(KeyWayChoice, FollowsTheCostsForEachKindOfProcessorAndEachNumberOfPendingKeys)
{
    struct Row {
        const char* processor;
        const KeyWayCosts& costs;
        std::size_t pending;
        KeyWay expected;
    };
    const Row rows[] = {
        // One key: no idle lane; from two, the pair, two keys for little more than one.
        {"SHA only", sha_only, 1, sha_extensions},
        {"SHA only", sha_only, 2, sha_extensions_pair},
        {"SHA only", sha_only, 3, sha_extensions_pair},
        {"SHA only", sha_only, 16, sha_extensions_pair},
        {"SHA only", sha_only, 40, sha_extensions_pair},
        // A pair as dear as two single chains leaves nothing to gain.
        {"pair no gain", pair_no_gain, 2, sha_extensions},
        {"pair no gain", pair_no_gain, 16, sha_extensions},
        // Sixteen lanes at 7.7 keys' cost: worth it from 7 keys (4 pairs
        // cost 176 against 170).
        {"cheap AVX-512", avx512_cheap, 1, sha_extensions},
        {"cheap AVX-512", avx512_cheap, 6, sha_extensions_pair},
        {"cheap AVX-512", avx512_cheap, 7, avx512_lanes},
        {"cheap AVX-512", avx512_cheap, 8, avx512_lanes},
        {"cheap AVX-512", avx512_cheap, 13, avx512_lanes},
        {"cheap AVX-512", avx512_cheap, 16, avx512_lanes},
        {"cheap AVX-512", avx512_cheap, 40, avx512_lanes},
        // At 13 keys' cost: from 13 keys (6 pairs and a chain cost 304
        // against 286).
        {"dear AVX-512", avx512_dear, 12, sha_extensions_pair},
        {"dear AVX-512", avx512_dear, 13, avx512_lanes},
        {"dear AVX-512", avx512_dear, 16, avx512_lanes},
        // Eight AVX2 lanes for less than four OpenSSL keys: from four keys.
        {"AVX2 only", avx2_only, 1, openssl},
        {"AVX2 only", avx2_only, 3, openssl},
        {"AVX2 only", avx2_only, 4, avx2_lanes},
        {"AVX2 only", avx2_only, 16, avx2_lanes},
        {"AVX-512 without SHA", avx512_without_sha, 8, avx2_lanes},
        {"AVX-512 without SHA", avx512_without_sha, 14, avx512_lanes},
        {"OpenSSL only", openssl_only, 1, openssl},
        {"OpenSSL only", openssl_only, 16, openssl},
        {"nothing timed", nothing, 5, openssl},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(key_way_for(row.pending, row.costs), row.expected)
            << row.processor << ", " << row.pending << " pending";
    }
}

TEST(KeyWayChoice, TakesOnlyWaysTheCostsCallUsableAndWhateverTheCostsTheSameWay)
{
    const KeyWayCosts odd = costs_of({{openssl, NAN}, {sha_extensions_pair, -5}, {avx2_lanes, 0}});
    for (const KeyWayCosts* costs :
         {&sha_only, &avx512_cheap, &avx2_only, &openssl_only, &nothing, &odd}) {
        for (std::size_t pending = 1; pending <= 70; ++pending) {
            const KeyWay way = key_way_for(pending, *costs);
            EXPECT_TRUE(way == openssl || costs->per_iteration_ns[static_cast<std::size_t>(way)] <
                                              KeyWayCosts::unusable)
                << pending << " pending";
            EXPECT_EQ(key_way_for(pending, *costs), way) << pending << " pending";
        }
    }
}

TEST(KeyWayChoice, TimesEveryUsableWayHereAndNoOther)
{
    const KeyWayCosts costs = time_key_ways();
    for (const KeyWay way : all_key_ways) {
        const double ns = costs.per_iteration_ns[static_cast<std::size_t>(way)];
        if (key_way_usable(way)) {
            EXPECT_TRUE(ns >= 0 && ns < KeyWayCosts::unusable) << key_way_name(way);
        } else {
            EXPECT_EQ(ns, KeyWayCosts::unusable) << key_way_name(way);
        }
    }
    EXPECT_GT(costs.measuring_ns, 0);
    KeyWayChecks checks;
    for (std::size_t pending = 1; pending <= 40; ++pending) {
        EXPECT_TRUE(key_way_usable(checks.taken(pending))) << pending << " pending";
        EXPECT_EQ(checks.planned(pending), checks.planned(pending)) << pending << " pending";
    }
}

// Costs that make one way far the cheapest, so it is taken wherever it can be.
template <KeyWay favoured>
KeyWayCosts favouring()
{
    KeyWayCosts costs;
    for (const KeyWay way : all_key_ways) {
        costs.per_iteration_ns[static_cast<std::size_t>(way)] = way == favoured ? 1 : 1000;
    }
    return costs;
}

TEST(KeyWayChoice, EveryWayTheCostsFavourGivesOpenSslsKeys)
{
    const std::pair<KeyWay, KeyWayTiming> favours[] = {
        {openssl, &favouring<openssl>},
        {sha_extensions, &favouring<sha_extensions>},
        {sha_extensions_pair, &favouring<sha_extensions_pair>},
        {avx2_lanes, &favouring<avx2_lanes>},
        {avx512_lanes, &favouring<avx512_lanes>},
    };
    std::vector<std::string> passwords;
    std::vector<Bytes> salts;
    for (std::size_t i = 0; i < 19; ++i) {
        passwords.push_back("password " + std::to_string(i));
        salts.push_back(Bytes(16, static_cast<std::uint8_t>(i)));
    }
    std::vector<KeyRequest> requests;
    for (std::size_t i = 0; i < passwords.size(); ++i) {
        requests.push_back({passwords[i], salts[i]});
    }
    const unsigned iterations = 3;
    for (const auto& [way, timing] : favours) {
        KeyWayChecks checks(nullptr, timing);
        EXPECT_EQ(checks.taken(widest_key_way_width), key_way_usable(way) ? way : openssl)
            << key_way_name(way);
        const std::vector<SecureBuffer> keys = derive_keys_checked(requests, iterations, checks);
        ASSERT_EQ(keys.size(), requests.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(Bytes(keys[i].data(), keys[i].data() + keys[i].size()),
                      testing::openssl_pbkdf2(passwords[i], salts[i], iterations, 32))
                << key_way_name(way) << ", key " << i;
        }
    }
}

}  // namespace
}  // namespace quillfen
