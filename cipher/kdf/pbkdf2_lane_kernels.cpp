// Lanes handed to the chain code of each way: two SHA-extensions chains side
// by side, or the words of 8 or 16 lanes transposed into vector registers.
// Whatever held key material on the way is wiped here.

#include "cipher/kdf/pbkdf2_lanes.h"

#include "cipher/kdf/sha256_lanes_kernels.h"
#include "cipher/kdf/shani/sha256_shani.h"
#include "cipher/secret_memory.h"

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

// The vector code has more live registers than the processor, so the keyed
// states and U values spill into its stack frame (about 9 KiB for AVX-512),
// which no C++ object owns. After each run, a frame laid over the same
// stretch of stack is wiped.
constexpr std::size_t kernel_stack_bytes = 32 * 1024;

#if defined(_MSC_VER) && !defined(__clang__)
__declspec(noinline)
#else
__attribute__((noinline))
#endif
    void wipe_kernel_stack() noexcept
{
    std::uint8_t area[kernel_stack_bytes];
    wipe_memory(area, sizeof area);
}

}  // namespace

void run_sha_extensions_pair(std::span<Lane> lanes, unsigned further)
{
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
}

// Lanes in, words transposed (see sha256_lanes_kernels.h), chains run, keys out.
void run_transposed(std::span<Lane> lanes, unsigned further, unsigned width,
                    sha256_lanes::Kernel kernel)
{
    if (lanes.empty() || lanes.size() > width || width > sha256_lanes::widest) {
        std::abort();
    }
    using namespace sha256_lanes;
    struct Words : InSecretMemory<> {
        alignas(64) std::array<std::uint32_t, groups * state_words * widest> words;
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
    kernel(words.data(), further);
    wipe_kernel_stack();
    for (unsigned lane = 0; lane < lanes.size(); ++lane) {
        for (unsigned i = 0; i < state_words; ++i) {
            lanes[lane].u[i] = words[transposed_index(u_group, i, lane, width)];
        }
    }
}

}  // namespace quillfen::pbkdf2_lanes
