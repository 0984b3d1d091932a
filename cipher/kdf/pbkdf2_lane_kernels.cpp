// Lanes handed to the chain code of each way: two SHA-extensions chains side
// by side, or the words of 8 or 16 lanes transposed into vector registers.
// Whatever held key material on the way is wiped here.

#include "cipher/kdf/pbkdf2_lanes.h"

#include "cipher/cpu_features.h"
#include "cipher/processor_code.h"
#include "cipher/secret_memory.h"
#include "cipher/secure_buffer.h"
#include "cipher/kdf/sha256_lanes_kernels.h"
#include "cipher/kdf/shani/sha256_shani.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace quillfen::pbkdf2_lanes {
namespace {

// Idle lanes repeat the first lane's work, so their registers hold nothing
// uninitialised; their results are dropped.
const Lane& lane_or_first(std::span<Lane> lanes, std::size_t index)
{
    return index < lanes.size() ? lanes[index] : lanes[0];
}

#ifdef QUILLFEN_WIDE_LANES
// The vector code has more live registers than the processor, so the keyed
// states and U values spill into its stack frame (about 9 KiB for AVX-512),
// which no C++ object owns. After each run, a frame laid over the same
// stretch of stack is wiped.
constexpr std::size_t kernel_stack_bytes = 32 * 1024;

__attribute__((noinline)) void wipe_kernel_stack() noexcept
{
    std::uint8_t area[kernel_stack_bytes];
    wipe_memory(area, sizeof area);
}

// Lanes in, words transposed (see sha256_lanes_kernels.h), chains run, keys out.
template <unsigned width>
void run_transposed(std::span<Lane> lanes, unsigned further,
                    void (*chains)(std::uint32_t*, unsigned) noexcept)
{
    if (lanes.empty() || lanes.size() > width) {
        std::abort();
    }
    using namespace sha256_lanes;
    struct Words : InSecretMemory<> {
        alignas(64) std::array<std::uint32_t, groups * state_words * width> words;
    };
    const auto held = std::make_unique<Words>();
    auto& words = held->words;
    for (unsigned lane = 0; lane < width; ++lane) {
        const Lane& from = lane_or_first(lanes, lane);
        for (unsigned i = 0; i < state_words; ++i) {
            words[transposed_index(inner_group, i, lane, width)] = from.inner[i];
            words[transposed_index(outer_group, i, lane, width)] = from.outer[i];
            words[transposed_index(u_group, i, lane, width)] = from.u[i];
        }
    }
    chains(words.data(), further);
    wipe_kernel_stack();
    for (unsigned lane = 0; lane < lanes.size(); ++lane) {
        for (unsigned i = 0; i < state_words; ++i) {
            lanes[lane].u[i] = words[transposed_index(u_group, i, lane, width)];
        }
    }
}
#endif

}  // namespace

bool sha_extensions_pair_usable() noexcept
{
#ifdef QUILLFEN_SHA256_SHANI
    return cpu_has_sha_extensions();
#else
    return false;
#endif
}

bool avx2_usable() noexcept
{
#ifdef QUILLFEN_WIDE_LANES
    return cpu_features().avx2;
#else
    return false;
#endif
}

bool avx512_usable() noexcept
{
#ifdef QUILLFEN_WIDE_LANES
    return cpu_features().avx512;
#else
    return false;
#endif
}

void run_sha_extensions_pair(std::span<Lane> lanes, unsigned further)
{
#ifdef QUILLFEN_SHA256_SHANI
    if (lanes.empty() || lanes.size() > sha_pair_width) {
        std::abort();
    }
    const Lane& second = lane_or_first(lanes, 1);
    struct States : InSecretMemory<> {
        sha256::State inner[2];
        sha256::State outer[2];
        sha256::State u[2];
    };
    const auto states = std::make_unique<States>();
    for (std::size_t lane = 0; lane < sha_pair_width; ++lane) {
        const Lane& from = lane == 0 ? lanes[0] : second;
        states->inner[lane] = from.inner;
        states->outer[lane] = from.outer;
        states->u[lane] = from.u;
    }
    sha256_shani::pbkdf2_chain_pair(states->inner, states->outer, states->u, further);
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        lanes[lane].u = states->u[lane];
    }
#else
    (void)lanes;
    (void)further;
    std::abort();
#endif
}

void run_avx2(std::span<Lane> lanes, unsigned further)
{
#ifdef QUILLFEN_WIDE_LANES
    run_transposed<avx2_width>(lanes, further, &sha256_lanes::pbkdf2_chains_avx2);
#else
    (void)lanes;
    (void)further;
    std::abort();
#endif
}

void run_avx512(std::span<Lane> lanes, unsigned further)
{
#ifdef QUILLFEN_WIDE_LANES
    run_transposed<avx512_width>(lanes, further, &sha256_lanes::pbkdf2_chains_avx512);
#else
    (void)lanes;
    (void)further;
    std::abort();
#endif
}

}  // namespace quillfen::pbkdf2_lanes
