#pragma once
// AES-256-CBC encryption of several independent streams at once, each with
// its own key and IV, giving exactly the bytes one AesCbc per stream would.
// One stream's CBC chain is serial; several streams' chains side by side keep
// the processor's AES units busy. Padding is the caller's, as with AesCbc.
//
// Each way is one row of the table in aes_cbc_interleaved.cpp (its name, its
// width, what the processor must have, how to run it) and, where it has code
// of its own, one folder below this one whose CMakeLists.txt says how that
// code is compiled. The batches take a way only once it has given its known
// answer (cbc_way_checks.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quillfen {

//   openssl  OpenSSL's EVP, one stream after another; everywhere
//   aes_ni   up to 4 streams on AES-NI (aesni/)
//   vaes     up to 8 streams on VAES, two to a 256-bit register (vaes/)
enum class CbcInterleave { openssl, aes_ni, vaes };
inline constexpr std::array all_cbc_interleaves = {CbcInterleave::openssl, CbcInterleave::aes_ni,
                                                   CbcInterleave::vaes};

std::string_view cbc_interleave_name(CbcInterleave way) noexcept;
// How many streams one encryption takes at most.
std::size_t cbc_interleave_width(CbcInterleave way) noexcept;
bool cbc_interleave_usable(CbcInterleave way) noexcept;
// The widest usable way.
CbcInterleave best_cbc_interleave() noexcept;

struct CbcStreamStart {
    std::span<const std::uint8_t> key;  // 32 bytes
    std::span<const std::uint8_t> iv;   // 16 bytes
};

// Laid on the output of every encrypt call of a way, for tests: it stands for
// a processor, or an emulator, that computes some stream wrongly.
using CbcOutputFault = void (*)(CbcInterleave way, std::span<const std::span<std::uint8_t>> out);

class InterleavedCbcEncryption {
public:
    // Throws CipherError unless every key is 32 bytes and every IV 16, the
    // way is usable, and there are 1 to its width of streams.
    InterleavedCbcEncryption(std::span<const CbcStreamStart> streams,
                             CbcInterleave way = best_cbc_interleave(),
                             CbcOutputFault fault = nullptr);
    ~InterleavedCbcEncryption();
    InterleavedCbcEncryption(const InterleavedCbcEncryption&) = delete;
    InterleavedCbcEncryption& operator=(const InterleavedCbcEncryption&) = delete;

    // Enciphers the next chunk of every stream: in[i] into out[i], of any
    // whole number of blocks (0 included; lengths may differ between
    // streams), out[i] at least as long and either the same bytes as in[i]
    // or not overlapping them. Each stream's chain carries over between calls.
    void encrypt(std::span<const std::span<const std::uint8_t>> in,
                 std::span<const std::span<std::uint8_t>> out);

private:
    void encrypt_streams(std::span<const std::span<const std::uint8_t>> in,
                         std::span<const std::span<std::uint8_t>> out);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillfen
