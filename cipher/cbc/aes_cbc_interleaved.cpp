/*
 * Encrypts several CBC streams side by side, each with its own key and IV. A block in CBC depends
 * on the one before it, so a single stream cannot be spread over parallel AES units, but blocks of
 * different streams can. The constructor checks the chosen way and the streams, then prepares
 * either one AesCbc per stream or expanded keys and chains. Each encrypt call validates its spans,
 * advances the streams from where the last call left them, and finally runs the fault hook if one
 * was given.
 */
#include "cipher/cbc/aes_cbc_interleaved.h"

#include "cipher/cbc/aes_cbc.h"
#include "cipher/cbc/aes_streams.h"
#include "cipher/cpu_features.h"
#include "cipher/file_format.h"
#include "cipher/cipher_error.h"
#include "cipher/cipher_texts.h"
#include "cipher/secret_memory.h"
#include "cipher/secure_buffer.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillfen {
namespace {

using cipher_texts::output_too_small;
using cipher_texts::partial_block;
using cipher_texts::wrong_stream_count;

// The OpenSSL way takes streams one after another; any number would do.
constexpr std::size_t openssl_width = 8;

}  // namespace

// The key schedules and chains live in the locked memory of secrets.
struct InterleavedCbcEncryption::State : InSecretMemory<> {
    CbcInterleave way;
    std::size_t count;
    CbcOutputFault fault;
#ifdef QUILLFEN_AES_STREAMS
    // Sized for the VAES width whichever way is chosen, so the AES-NI width must not exceed it.
    // Slots from `count` on stay unused.
    std::array<aes_streams::RoundKeys, aes_streams::vaes_width> keys;
    // Starts as each stream's IV and is passed by pointer to the stream functions, so that the
    // next run or the next encrypt call can go on from it.
    alignas(16) std::array<std::array<std::uint8_t, 16>, aes_streams::vaes_width> chains;
    aes_streams::PairedRoundKeys paired;
#endif
    std::vector<std::unique_ptr<AesCbc>> openssl;  // the OpenSSL way's streams

    // Clears the key material before the memory is given back. The OpenSSL streams are not touched
    // here, as freeing an EVP context clears it.
    ~State()
    {
#ifdef QUILLFEN_AES_STREAMS
        wipe_memory(keys.data(), sizeof keys);
        wipe_memory(chains.data(), sizeof chains);
        wipe_memory(&paired, sizeof paired);
#endif
    }
};

std::string_view cbc_interleave_name(CbcInterleave way) noexcept
{
    switch (way) {
    case CbcInterleave::openssl:
        return "openssl";
    case CbcInterleave::aes_ni:
        return "aes_ni";
    case CbcInterleave::vaes:
        return "vaes";
    }
    return "unknown";
}

// The most streams one object accepts. encipher_files divides by it, so it must not be zero: ten
// files at a width of 8 make two groups of five.
std::size_t cbc_interleave_width(CbcInterleave way) noexcept
{
    switch (way) {
#ifdef QUILLFEN_AES_STREAMS
    case CbcInterleave::aes_ni:
        return aes_streams::aes_ni_width;
    case CbcInterleave::vaes:
        return aes_streams::vaes_width;
#endif
    default:
        return openssl_width;
    }
}

// Ways that were not compiled in fall to the default and count as unusable, so the constructor
// refuses them whatever the processor offers.
bool cbc_interleave_usable(CbcInterleave way) noexcept
{
    switch (way) {
    case CbcInterleave::openssl:
        return true;
#ifdef QUILLFEN_AES_STREAMS
    case CbcInterleave::aes_ni:
        return cpu_features().aes_ni;
    case CbcInterleave::vaes:
        return cpu_features().vaes_avx2;
#endif
    default:
        return false;
    }
}

// The order of the list is the order of preference; the OpenSSL way is the answer when neither can
// be used.
CbcInterleave best_cbc_interleave() noexcept
{
    for (const CbcInterleave way : {CbcInterleave::vaes, CbcInterleave::aes_ni}) {
        if (cbc_interleave_usable(way)) {
            return way;
        }
    }
    return CbcInterleave::openssl;
}

InterleavedCbcEncryption::InterleavedCbcEncryption(std::span<const CbcStreamStart> streams,
                                                   CbcInterleave way, CbcOutputFault fault)
    : state_(std::make_unique<State>())
{
    if (!cbc_interleave_usable(way)) {
        throw CipherError(std::string(cipher_texts::cbc_way_not_usable));
    }
    // The upper limit also keeps the loop below within the fixed arrays of State.
    if (streams.empty() || streams.size() > cbc_interleave_width(way)) {
        throw CipherError(std::string(wrong_stream_count));
    }
    for (const CbcStreamStart& stream : streams) {
        check_aes_key_and_iv(stream.key, stream.iv);
    }
    state_->way = way;
    state_->count = streams.size();
    state_->fault = fault;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (way == CbcInterleave::openssl) {
            state_->openssl.push_back(std::make_unique<AesCbc>(AesCbc::Direction::encrypt,
                                                               streams[i].key, streams[i].iv));
            continue;
        }
#ifdef QUILLFEN_AES_STREAMS
        // Takes a bare pointer and so cannot see the key's length; the check of all streams above
        // has to come first.
        aes_streams::expand_key(streams[i].key.data(), state_->keys[i]);
        std::copy(streams[i].iv.begin(), streams[i].iv.end(), state_->chains[i].begin());
#endif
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
    if (state_->way == CbcInterleave::openssl) {
        for (std::size_t i = 0; i < count; ++i) {
            state_->openssl[i]->update(in[i], out[i]);
        }
        return;
    }
#ifdef QUILLFEN_AES_STREAMS
    // Runs over the streams that still have blocks, each as long as the
    // shortest of them; a stream that ends leaves the others a narrower run.
    std::array<std::size_t, aes_streams::vaes_width> done{};
    // With streams of 5, 3 and 5 blocks, the first round runs 3 blocks over three streams, the
    // second 2 blocks over the remaining two, and the third finds none active and returns.
    for (;;) {
        std::array<aes_streams::StreamPart, aes_streams::vaes_width> parts;
        std::size_t active = 0;
        std::size_t run = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t left = (in[i].size() - done[i]) / format::block_size;
            if (left == 0) {
                continue;
            }
            // Active streams are packed to the front, so a part's index can differ from its
            // stream's. Key and chain are therefore taken by stream index `i`.
            parts[active++] = {in[i].data() + done[i], out[i].data() + done[i], &state_->keys[i],
                               state_->chains[i].data()};
            // The first active stream sets the run outright; taking the minimum with the initial 0
            // would leave it at 0 and the loop would never advance.
            run = active == 1 ? left : std::min(run, left);
        }
        if (active == 0) {
            return;
        }
        if (state_->way == CbcInterleave::vaes) {
            aes_streams::encrypt_vaes(parts.data(), active, run, state_->paired);
        } else {
            aes_streams::encrypt_aes_ni(parts.data(), active, run);
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Picks the same streams that got a part above, since sizes are whole blocks. None had
            // fewer than `run` blocks left, so `done` cannot pass the end.
            if (in[i].size() > done[i]) {
                done[i] += run * format::block_size;
            }
        }
    }
#endif
}

}  // namespace quillfen
