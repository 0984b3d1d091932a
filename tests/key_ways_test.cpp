// Several keys at once, every way forced on in turn, held to OpenSSL's own
// PKCS5_PBKDF2_HMAC over a table of random passwords and salts, in batches of
// every size the way takes; and the known-answer check that keeps a wrong
// way from ever giving a key.

#include "cipher/kdf/key_ways.h"
#include "cipher/kdf/key_way_checks.h"
#include "cipher/key_derivation.h"
#include "cipher/cipher_error.h"
#include "support/hex.h"
#include "support/openssl_pbkdf2.h"
#include "support/pbkdf2_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillfen {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Case {
    std::string password;
    Bytes salt;
};

// The 32-byte key OpenSSL derives for the case.
Bytes openssl_key(const Case& c, unsigned iterations)
{
    return testing::openssl_pbkdf2(c.password, c.salt, iterations, 32);
}

Bytes bytes_of(const SecureBuffer& key)
{
    return {key.data(), key.data() + key.size()};
}

// Passwords of 0 to 200 bytes (past HMAC's 64-byte block, where the key is
// hashed first) of any byte values, salts of 0 to 80 bytes, most of them the
// format's 16.
std::vector<Case> make_table(std::size_t count)
{
    std::mt19937 random(20240601);
    std::vector<Case> table(count);
    for (Case& c : table) {
        c.password.resize(random() % 201);
        for (char& byte : c.password) {
            byte = static_cast<char>(random());
        }
        c.salt.resize(random() % 3 == 0 ? random() % 81 : 16);
        for (std::uint8_t& byte : c.salt) {
            byte = static_cast<std::uint8_t>(random());
        }
    }
    return table;
}

const std::vector<Case>& table()
{
    static const std::vector<Case> cases = make_table(1000);
    return cases;
}

std::vector<KeyRequest> requests_of(std::span<const Case> cases)
{
    std::vector<KeyRequest> requests;
    for (const Case& c : cases) {
        requests.push_back({c.password, c.salt});
    }
    return requests;
}

// Seventeen keys at the format's count: as many as one AVX-512 run and one
// more; the first half share one password, as the files of one folder do.
constexpr unsigned format_iterations = 100'000;
struct FullCount {
    std::vector<Case> cases;
    std::vector<Bytes> expected;
};
const FullCount& full_count()
{
    static const FullCount full = [] {
        FullCount f;
        f.cases.assign(table().begin(), table().begin() + 17);
        for (std::size_t i = 1; i < 9; ++i) {
            f.cases[i].password = f.cases[0].password;
        }
        for (const Case& c : f.cases) {
            f.expected.push_back(openssl_key(c, format_iterations));
        }
        return f;
    }();
    return full;
}

// The published vectors by iteration count. Every key way gives 32 bytes, a
// key's first output block: a shorter published key is its start, a longer
// one goes on with the next block.
struct VectorRun {
    unsigned iterations;
    std::vector<const testing::Pbkdf2Vector*> vectors;
};

std::vector<VectorRun> vector_runs()
{
    std::vector<VectorRun> runs;
    for (const auto& v : testing::published_pbkdf2_vectors) {
        auto run = std::find_if(runs.begin(), runs.end(),
                                [&](const VectorRun& r) { return r.iterations == v.iterations; });
        if (run == runs.end()) {
            run = runs.insert(runs.end(), VectorRun{v.iterations, {}});
        }
        run->vectors.push_back(&v);
    }
    return runs;
}

// The published key against the start of a derived one, as long as it.
::testing::AssertionResult starts_as_published(const SecureBuffer& key,
                                               const testing::Pbkdf2Vector& v)
{
    Bytes expected = testing::from_hex(v.expected_hex);
    expected.resize(std::min<std::size_t>(expected.size(), key.size()));
    const Bytes start(key.data(), key.data() + std::min(key.size(), expected.size()));
    if (key.size() == 32 && start == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "a key of " << key.size() << " bytes starting "
           << testing::to_hex(
                  std::string_view(reinterpret_cast<const char*>(start.data()), start.size()))
           << ", published " << v.expected_hex;
}

// `lanes` requests going round the run's vectors, so that neighbouring
// lanes hold different passwords and salts.
std::vector<KeyRequest> requests_going_round(const VectorRun& run, std::size_t lanes,
                                             std::vector<Bytes>& salts)
{
    salts.clear();
    for (const auto* v : run.vectors) {
        salts.push_back(testing::bytes_of(v->salt));
    }
    std::vector<KeyRequest> requests;
    for (std::size_t i = 0; i < lanes; ++i) {
        const std::size_t which = i % run.vectors.size();
        requests.push_back({run.vectors[which]->password, salts[which]});
    }
    return requests;
}

}  // namespace

void PrintTo(KeyWay way, std::ostream* out)
{
    *out << key_way_name(way);
}

namespace {

class EachKeyWay : public ::testing::TestWithParam<KeyWay> {
protected:
    void SetUp() override
    {
        if (!key_way_usable(GetParam())) {
            GTEST_SKIP() << "this processor or build cannot run " << key_way_name(GetParam());
        }
    }
};

// A way whose lanes only agree with OpenSSL, the other way these are
// checked, could share a fault with it; the vectors come from outside.
TEST_P(EachKeyWay, GivesThePublishedVectorsInEveryLane)
{
    const KeyWay way = GetParam();
    for (const VectorRun& run : vector_runs()) {
        std::vector<Bytes> salts;
        // Every vector at least once, however narrow the way.
        const auto requests =
            requests_going_round(run, std::max(key_way_width(way), run.vectors.size()), salts);
        const std::vector<SecureBuffer> keys = derive_keys_by(way, requests, run.iterations);
        ASSERT_EQ(keys.size(), requests.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto& v = *run.vectors[i % run.vectors.size()];
            EXPECT_TRUE(starts_as_published(keys[i], v))
                << "lane " << i << ", password \"" << v.password << "\", " << run.iterations
                << " iterations";
        }
    }
}

TEST_P(EachKeyWay, AgreesWithOpenSslOnTheTableInBatchesOfEverySize)
{
    const KeyWay way = GetParam();
    const std::size_t width = key_way_width(way);
    const unsigned reduced_counts[] = {1, 2, 3, 5, 17, 64, 257};
    std::size_t offset = 0;
    for (std::size_t call = 0; offset < table().size(); ++call) {
        const std::size_t size = std::min(1 + call % width, table().size() - offset);
        const unsigned iterations = reduced_counts[call % std::size(reduced_counts)];
        const auto cases = std::span(table()).subspan(offset, size);
        const std::vector<SecureBuffer> keys = derive_keys_by(way, requests_of(cases), iterations);
        ASSERT_EQ(keys.size(), size);
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_EQ(bytes_of(keys[i]), openssl_key(cases[i], iterations))
                << "case " << offset + i << " (lane " << i << " of " << size << "), password of "
                << cases[i].password.size() << " bytes, salt of " << cases[i].salt.size()
                << " bytes, " << iterations << " iterations";
        }
        offset += size;
    }
}

TEST_P(EachKeyWay, AgreesWithOpenSslAtTheFormatsIterationCount)
{
    const FullCount& full = full_count();
    const std::vector<SecureBuffer> keys =
        derive_keys_by(GetParam(), requests_of(full.cases), format_iterations);
    ASSERT_EQ(keys.size(), full.cases.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(bytes_of(keys[i]), full.expected[i]) << "case " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(KeyBatch, EachKeyWay, ::testing::ValuesIn(all_key_ways),
                         [](const ::testing::TestParamInfo<KeyWay>& info) {
                             return std::string(key_way_name(info.param));
                         });

TEST(KeyBatch, DerivesAtTheFormatsCountWithTheWaysItPicks)
{
    const FullCount& full = full_count();
    const std::vector<SecureBuffer> keys = derive_keys(requests_of(full.cases));
    ASSERT_EQ(keys.size(), full.cases.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(bytes_of(keys[i]), full.expected[i]) << "case " << i;
    }
    EXPECT_TRUE(derive_keys({}).empty());
}

// The ways the program picks, each after its own known-answer check, at the
// published vectors' counts: one key, a pair, four, fourteen and one more
// than a full batch, so that runs of every width and their tails are met.
TEST(KeyBatch, GivesThePublishedVectorsWithTheWaysItPicks)
{
    KeyWayChecks checks;
    for (const VectorRun& run : vector_runs()) {
        for (const std::size_t count : {1, 2, 4, 14, 17}) {
            std::vector<Bytes> salts;
            const auto requests = requests_going_round(run, count, salts);
            const std::vector<SecureBuffer> keys =
                derive_keys_checked(requests, run.iterations, checks);
            ASSERT_EQ(keys.size(), count);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_TRUE(starts_as_published(keys[i], *run.vectors[i % run.vectors.size()]))
                    << "key " << i << " of " << count << ", " << run.iterations << " iterations";
            }
        }
    }
}

// A fault that gives every way but OpenSSL's one wrong byte.
void going_wrong(KeyWay way, std::span<SecureBuffer> keys)
{
    if (way != KeyWay::openssl) {
        for (SecureBuffer& key : keys) {
            key.data()[7] ^= 0x01;
        }
    }
}

TEST(KeyBatch, AWayThatFailsItsKnownAnswerIsNeverUsedAndOpenSslDerivesInstead)
{
    const auto cases = std::span(table()).first(23);
    const unsigned iterations = 9;
    KeyWayChecks checks(&going_wrong);
    std::size_t pauses = 0;
    const std::vector<SecureBuffer> keys =
        derive_keys_checked(requests_of(cases), iterations, checks, [&] { ++pauses; });
    ASSERT_EQ(keys.size(), cases.size());
    // OpenSSL's way derives one key to a run: a caller may let a window
    // breathe between any two keys.
    EXPECT_EQ(pauses, cases.size() - 1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(bytes_of(keys[i]), openssl_key(cases[i], iterations)) << "case " << i;
    }
    for (const KeyWay way : all_key_ways) {
        if (way != KeyWay::openssl && key_way_usable(way)) {
            EXPECT_FALSE(checks.passed(way)) << key_way_name(way);
        }
    }
    EXPECT_TRUE(checks.passed(KeyWay::openssl));
}

TEST(KeyBatch, EveryUsableWayPassesItsKnownAnswer)
{
    KeyWayChecks checks;
    for (const KeyWay way : all_key_ways) {
        if (key_way_usable(way)) {
            EXPECT_TRUE(checks.passed(way)) << key_way_name(way);
        }
    }
}

TEST(KeyBatch, RefusesZeroIterationsAndWaysThisProcessorCannotRun)
{
    const Case c = table()[0];
    const std::vector<KeyRequest> requests = {{c.password, c.salt}};
    KeyWayChecks checks;
    EXPECT_THROW(derive_keys_checked(requests, 0, checks), CipherError);
    for (const KeyWay way : all_key_ways) {
        if (!key_way_usable(way)) {
            EXPECT_THROW(derive_keys_by(way, requests, 1), CipherError) << key_way_name(way);
        }
    }
}

}  // namespace
}  // namespace quillfen
