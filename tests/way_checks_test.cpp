// The known answer each way of interleaved CBC gives before its first file,
// and what a batch does when a key way or a CBC way computes wrongly: the
// check sees it, OpenSSL derives or encrypts instead, and every file comes
// out as OpenSSL's own PBKDF2 and EVP AES-256-CBC make it, with no box.

#include "cipher/cbc/cbc_way_checks.h"
#include "cipher/way_checks.h"
#include "cipher/file_batch.h"
#include "cipher/file_format.h"
#include "support/openssl_cbc.h"
#include "support/openssl_pbkdf2.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::read_bytes;

bool native(CbcInterleave way)
{
    return way != CbcInterleave::openssl;
}

// What an x86 emulator was seen to do with 256-bit VAESENC: the register's
// high half computed from its low half's data, so every odd stream comes out
// as the even one before it.
void high_lane_takes_low_lanes_result(CbcInterleave way,
                                      std::span<const std::span<std::uint8_t>> out)
{
    for (std::size_t i = 1; native(way) && i < out.size(); i += 2) {
        const std::size_t length = std::min(out[i].size(), out[i - 1].size());
        std::copy_n(out[i - 1].begin(), length, out[i].begin());
    }
}

// One bit of one stream wrong, and only when the way has `count` streams.
template <std::size_t count, std::size_t stream>
void one_stream_wrong(CbcInterleave way, std::span<const std::span<std::uint8_t>> out)
{
    if (native(way) && out.size() == count && !out[stream].empty()) {
        out[stream].back() ^= 0x01;
    }
}

struct Fault {
    const char* name;
    CbcOutputFault fault;
    std::size_t streams;  // the fewest streams the way must take to meet it
};

const Fault faults[] = {
    {"the high lanes take the low lanes' results", &high_lane_takes_low_lanes_result, 2},
    {"stream 0 of 1", &one_stream_wrong<1, 0>, 1},
    {"stream 1 of 2", &one_stream_wrong<2, 1>, 2},
    {"stream 0 of 3", &one_stream_wrong<3, 0>, 3},
    {"stream 3 of 4", &one_stream_wrong<4, 3>, 4},
    {"stream 5 of 6", &one_stream_wrong<6, 5>, 6},
    {"stream 7 of 8", &one_stream_wrong<8, 7>, 8},
};

TEST(CbcWayChecks, EveryUsableWayGivesItsKnownAnswerAndTheBatchesTakeTheWidest)
{
    CbcWayChecks checks;
    for (const CbcInterleave way : all_cbc_interleaves) {
        EXPECT_EQ(checks.passed(way), cbc_interleave_usable(way)) << cbc_interleave_name(way);
    }
    EXPECT_EQ(checks.taken(2), best_cbc_interleave());
    EXPECT_EQ(process_way_checks().cbc.taken(2), best_cbc_interleave());
}

TEST(CbcWayChecks, AStreamGoneWrongAtAnyStreamCountFailsTheCheck)
{
    for (const CbcInterleave way : {CbcInterleave::aes_ni, CbcInterleave::vaes}) {
        if (!cbc_interleave_usable(way)) {
            continue;
        }
        for (const Fault& fault : faults) {
            CbcWayChecks checks(fault.fault);
            const bool met = fault.streams <= cbc_interleave_width(way);
            EXPECT_EQ(checks.passed(way), !met) << cbc_interleave_name(way) << ", " << fault.name;
            EXPECT_TRUE(checks.passed(CbcInterleave::openssl)) << fault.name;
        }
    }
}

// The file as OpenSSL alone makes it from the salt and IV the file carries.
Bytes openssl_encrypted_file(const std::string& content, std::string_view password,
                             const Bytes& file)
{
    if (file.size() < format::header_size) {
        return {};
    }
    const std::span<const std::uint8_t> salt(file.data(), format::salt_size);
    const std::span<const std::uint8_t> iv(file.data() + format::salt_size, format::iv_size);
    const Bytes key = testing::openssl_pbkdf2(password, salt, format::pbkdf2_iterations, 32);
    Bytes padded(content.begin(), content.end());
    const std::size_t pad = format::block_size - content.size() % format::block_size;
    padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
    Bytes expected(salt.begin(), salt.end());
    expected.insert(expected.end(), iv.begin(), iv.end());
    const Bytes cipher = testing::openssl_cbc_encrypt(key, iv, padded);
    expected.insert(expected.end(), cipher.begin(), cipher.end());
    return expected;
}

// A batch of eight files through `checks`: every file written, no box, and
// each as OpenSSL alone makes it.
void expect_a_batch_as_openssl_makes_it(WayChecks& checks)
{
    constexpr std::string_view password = "a batch of eight";
    // Sizes about the block and the chunk, so streams end at different runs.
    const std::size_t sizes[] = {0, 15, 16, 4096, 100'003, (1 << 20) + 17, 33, 2 << 20};
    testing::TempFolder folder;
    fs::create_directory(folder / "in");
    fs::create_directory(folder / "out");
    std::vector<fs::path> sources;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        sources.push_back(folder / "in" / ("file" + std::to_string(i)));
        testing::write_bytes(sources.back(), testing::pattern_bytes(sizes[i], unsigned(i)));
    }

    FileBatchSeams seams;
    seams.way_checks = &checks;
    testing::ScriptedDialogs dialogs;
    std::vector<FileOutcome> outcomes;
    FileBatch batch(
        file_encryption, password, folder / "out", dialogs,
        [&](const fs::path&, FileOutcome outcome) { outcomes.push_back(outcome); }, seams,
        std::size(sizes));
    for (const fs::path& source : sources) {
        batch.add(source);
    }
    batch.finish();

    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(outcomes, std::vector<FileOutcome>(std::size(sizes), FileOutcome::written));
    for (const fs::path& source : sources) {
        const std::string written =
            read_bytes(folder / "out" / (source.filename().string() + ".enc"));
        const Bytes file(written.begin(), written.end());
        EXPECT_EQ(file, openssl_encrypted_file(read_bytes(source), password, file))
            << source.filename();
    }
}

TEST(CbcWayChecks, ABatchOnAWayGoneWrongWritesEveryFileRightWithNoBox)
{
    if (!native(best_cbc_interleave())) {
        GTEST_SKIP() << "this processor or build has no interleaved way";
    }
    WayChecks checks{KeyWayChecks(), CbcWayChecks(&high_lane_takes_low_lanes_result)};
    expect_a_batch_as_openssl_makes_it(checks);
    EXPECT_FALSE(checks.cbc.passed(best_cbc_interleave()));
}

// The last lane of every run of a way but OpenSSL's one bit wrong.
void last_lane_wrong(KeyWay way, std::span<SecureBuffer> keys)
{
    if (way != KeyWay::openssl && !keys.empty()) {
        keys.back().data()[0] ^= 0x01;
    }
}

TEST(KeyWayChecks, ABatchOnAWayGoneWrongWritesEveryFileRightWithNoBox)
{
    const KeyWay way = process_way_checks().keys.planned(8);
    if (way == KeyWay::openssl) {
        GTEST_SKIP() << "this processor or build has no key way but OpenSSL's";
    }
    WayChecks checks{KeyWayChecks(&last_lane_wrong), CbcWayChecks()};
    expect_a_batch_as_openssl_makes_it(checks);
    EXPECT_FALSE(checks.keys.passed(way)) << key_way_name(way);
}

}  // namespace
}  // namespace quillfen
