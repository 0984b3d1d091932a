#include "cipher/cbc/cbc_way_checks.h"

#include "cipher/cbc/aes_cbc.h"
#include "cipher/file_format.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quillfen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// SplitMix64: a different, fixed key, IV and text for every stream of every
// count, so that a way that mixes up streams, or fails at one count only,
// gives a wrong answer. The answers come from OpenSSL at check time.
class Filler {
public:
    explicit Filler(std::uint64_t seed) : state_(seed) {}
    Bytes bytes(std::size_t size)
    {
        Bytes out(size);
        for (std::uint8_t& byte : out) {
            byte = static_cast<std::uint8_t>(next() >> 56);
        }
        return out;
    }

private:
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

struct Stream {
    Bytes key, iv, plain, expected, out;
};

Bytes evp_encrypt(const Stream& stream)
{
    Bytes cipher(stream.plain.size());
    AesCbc(AesCbc::Direction::encrypt, stream.key, stream.iv).update(stream.plain, cipher);
    return cipher;
}

// `count` streams of different lengths (so the way's runs narrow as streams
// end), fed in two calls (so the chains carry over).
bool gives_known_answer(CbcInterleave way, std::size_t count, CbcOutputFault fault)
{
    Filler filler(0x51c0ffee00000000 + count);
    std::vector<Stream> streams(count);
    std::vector<CbcStreamStart> starts;
    for (std::size_t i = 0; i < count; ++i) {
        Stream& s = streams[i];
        s.key = filler.bytes(format::key_size);
        s.iv = filler.bytes(format::iv_size);
        s.plain = filler.bytes(format::block_size * (3 + 2 * i));
        s.expected = evp_encrypt(s);
        s.out.resize(s.plain.size());
        starts.push_back({s.key, s.iv});
    }
    InterleavedCbcEncryption cipher(starts, way, fault);
    for (const bool first_call : {true, false}) {
        std::vector<std::span<const std::uint8_t>> in;
        std::vector<std::span<std::uint8_t>> out;
        for (Stream& s : streams) {
            const std::size_t half = format::block_size * (s.plain.size() / format::block_size / 2);
            const std::size_t from = first_call ? 0 : half;
            const std::size_t length = first_call ? half : s.plain.size() - half;
            in.push_back(std::span<const std::uint8_t>(s.plain).subspan(from, length));
            out.push_back(std::span(s.out).subspan(from, length));
        }
        cipher.encrypt(in, out);
    }
    return std::all_of(streams.begin(), streams.end(),
                       [](const Stream& s) { return s.out == s.expected; });
}

}  // namespace

bool CbcWayChecks::passed(CbcInterleave way)
{
    auto& result = passed_[static_cast<std::size_t>(way)];
    if (!result) {
        bool all_match = cbc_interleave_usable(way);
        for (std::size_t count = 1; all_match && count <= cbc_interleave_width(way); ++count) {
            try {
                all_match = gives_known_answer(way, count, fault_);
            } catch (...) {
                all_match = false;
            }
        }
        result = all_match;
    }
    return *result;
}

CbcInterleave CbcWayChecks::taken(std::size_t streams)
{
    // One stream: OpenSSL's own CBC is as fast.
    const CbcInterleave best = streams > 1 ? best_cbc_interleave() : CbcInterleave::openssl;
    return best == CbcInterleave::openssl || passed(best) ? best : CbcInterleave::openssl;
}

}  // namespace quillfen
