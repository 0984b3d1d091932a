#include "cipher/cbc/aes_cbc_interleaved.h"

#include "cipher/cbc/aes_cbc.h"
#include "cipher/cbc/aes_streams.h"
#include "cipher/cbc/aesni/aes_ni_streams.h"
#include "cipher/cbc/vaes/aes_vaes_streams.h"
#include "cipher/cipher_error.h"
#include "cipher/cipher_texts.h"
#include "cipher/cpu_features.h"
#include "cipher/file_format.h"
#include "cipher/secret_memory.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillfen {
namespace {

using cipher_texts::output_too_small;
using cipher_texts::partial_block;
using cipher_texts::wrong_stream_count;

struct CbcWayRow {
    CbcInterleave way;
    std::string_view name;
    std::size_t width;
    // What the processor must have; none for a way that runs everywhere.
    bool CpuFeatures::*needs;
    // Whether this build has the way's code (its folder's CMakeLists.txt).
    bool compiled;
    // None for OpenSSL's way: one AesCbc per stream, one after another.
    aes_streams::Run run;
};

// One row per way, in CbcInterleave's order, from the plainest to the
// widest. A new way is a folder below this one with its code and a row here.
// The OpenSSL way takes streams one after another; any number would do.
constexpr CbcWayRow cbc_way_rows[] = {
    {CbcInterleave::openssl, "openssl", 8, nullptr, true, nullptr},
    {CbcInterleave::aes_ni, "aes_ni", aes_streams::aes_ni::width, &CpuFeatures::aes_ni,
     aes_streams::aes_ni::compiled, &aes_streams::aes_ni::encrypt},
    {CbcInterleave::vaes, "vaes", aes_streams::vaes::width, &CpuFeatures::vaes_avx2,
     aes_streams::vaes::compiled, &aes_streams::vaes::encrypt},
};

constexpr bool rows_follow_the_ways()
{
    if (std::size(cbc_way_rows) != all_cbc_interleaves.size()) {
        return false;
    }
    for (std::size_t i = 0; i < all_cbc_interleaves.size(); ++i) {
        if (cbc_way_rows[i].way != all_cbc_interleaves[i] ||
            static_cast<std::size_t>(cbc_way_rows[i].way) != i ||
            cbc_way_rows[i].width > aes_streams::widest) {
            return false;
        }
    }
    return true;
}
static_assert(rows_follow_the_ways());

const CbcWayRow& row_of(CbcInterleave way) noexcept
{
    return cbc_way_rows[static_cast<std::size_t>(way)];
}

}  // namespace

// The key schedules and chains live in the locked memory of secrets.
struct InterleavedCbcEncryption::State : InSecretMemory<> {
    CbcInterleave way;
    aes_streams::Run run;
    std::size_t count;
    CbcOutputFault fault;
    std::array<aes_streams::RoundKeys, aes_streams::widest> keys;
    alignas(16) std::array<std::array<std::uint8_t, 16>, aes_streams::widest> chains;
    aes_streams::PairedRoundKeys paired;
    std::vector<std::unique_ptr<AesCbc>> openssl;  // the OpenSSL way's streams

    ~State()
    {
        wipe_memory(keys.data(), sizeof keys);
        wipe_memory(chains.data(), sizeof chains);
        wipe_memory(&paired, sizeof paired);
    }
};

std::string_view cbc_interleave_name(CbcInterleave way) noexcept
{
    return row_of(way).name;
}

std::size_t cbc_interleave_width(CbcInterleave way) noexcept
{
    return row_of(way).width;
}

bool cbc_interleave_usable(CbcInterleave way) noexcept
{
    return way_can_run(row_of(way).compiled, row_of(way).needs);
}

CbcInterleave best_cbc_interleave() noexcept
{
    // The last usable row: the rows go from the plainest way to the widest.
    CbcInterleave best = CbcInterleave::openssl;
    for (const CbcWayRow& row : cbc_way_rows) {
        if (cbc_interleave_usable(row.way)) {
            best = row.way;
        }
    }
    return best;
}

InterleavedCbcEncryption::InterleavedCbcEncryption(std::span<const CbcStreamStart> streams,
                                                   CbcInterleave way, CbcOutputFault fault)
    : state_(std::make_unique<State>())
{
    if (!cbc_interleave_usable(way)) {
        throw CipherError(std::string(cipher_texts::cbc_way_not_usable));
    }
    if (streams.empty() || streams.size() > cbc_interleave_width(way)) {
        throw CipherError(std::string(wrong_stream_count));
    }
    for (const CbcStreamStart& stream : streams) {
        check_aes_key_and_iv(stream.key, stream.iv);
    }
    state_->way = way;
    state_->run = row_of(way).run;
    state_->count = streams.size();
    state_->fault = fault;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (state_->run == nullptr) {
            state_->openssl.push_back(std::make_unique<AesCbc>(AesCbc::Direction::encrypt,
                                                               streams[i].key, streams[i].iv));
            continue;
        }
        aes_streams::aes_ni::expand_key(streams[i].key.data(), state_->keys[i]);
        std::copy(streams[i].iv.begin(), streams[i].iv.end(), state_->chains[i].begin());
    }
}

InterleavedCbcEncryption::~InterleavedCbcEncryption() = default;

// All spans are checked before any block is enciphered, so a refused call leaves every chain where
// it was. An empty span is allowed and is how a caller passes over a stream that has ended.
void InterleavedCbcEncryption::encrypt(std::span<const std::span<const std::uint8_t>> in,
                                       std::span<const std::span<std::uint8_t>> out)
{
    const std::size_t count = state_->count;
    if (in.size() != count || out.size() != count) {
        throw CipherError(std::string(wrong_stream_count));
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (in[i].size() % format::block_size != 0) {
            throw CipherError(std::string(partial_block));
        }
        if (out[i].size() < in[i].size()) {
            throw CipherError(std::string(output_too_small));
        }
    }
    encrypt_streams(in, out);
    if (state_->fault != nullptr) {
        state_->fault(state_->way, out);
    }
}

void InterleavedCbcEncryption::encrypt_streams(std::span<const std::span<const std::uint8_t>> in,
                                               std::span<const std::span<std::uint8_t>> out)
{
    const std::size_t count = state_->count;
    if (state_->run == nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            state_->openssl[i]->update(in[i], out[i]);
        }
        return;
    }
    // Runs over the streams that still have blocks, each as long as the
    // shortest of them; a stream that ends leaves the others a narrower run.
    std::array<std::size_t, aes_streams::widest> done{};
    for (;;) {
        std::array<aes_streams::StreamPart, aes_streams::widest> parts;
        std::size_t active = 0;
        std::size_t run = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t left = (in[i].size() - done[i]) / format::block_size;
            if (left == 0) {
                continue;
            }
            parts[active++] = {in[i].data() + done[i], out[i].data() + done[i], &state_->keys[i],
                               state_->chains[i].data()};
            run = active == 1 ? left : std::min(run, left);
        }
        if (active == 0) {
            return;
        }
        state_->run(parts.data(), active, run, state_->paired);
        for (std::size_t i = 0; i < count; ++i) {
            if (in[i].size() > done[i]) {
                done[i] += run * format::block_size;
            }
        }
    }
}

}  // namespace quillfen
