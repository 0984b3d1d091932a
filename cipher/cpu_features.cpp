#include "cipher/cpu_features.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define QUILLFEN_X86 1
#endif

#ifdef QUILLFEN_X86
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace quillfen {

#ifdef QUILLFEN_X86
namespace {

struct CpuidRegisters {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuidRegisters cpuid(unsigned leaf, unsigned subleaf)
{
    CpuidRegisters r;
#if defined(_MSC_VER) && !defined(__clang__)
    int values[4];
    __cpuidex(values, static_cast<int>(leaf), static_cast<int>(subleaf));
    r.eax = static_cast<unsigned>(values[0]);
    r.ebx = static_cast<unsigned>(values[1]);
    r.ecx = static_cast<unsigned>(values[2]);
    r.edx = static_cast<unsigned>(values[3]);
#else
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
    return r;
}

// Bit positions from the processor vendors' CPUID tables.
constexpr unsigned ssse3_bit = 1u << 9;      // leaf 1, ECX
constexpr unsigned sse41_bit = 1u << 19;     // leaf 1, ECX
constexpr unsigned aes_bit = 1u << 25;       // leaf 1, ECX
constexpr unsigned osxsave_bit = 1u << 27;   // leaf 1, ECX
constexpr unsigned avx_bit = 1u << 28;       // leaf 1, ECX
constexpr unsigned avx2_bit = 1u << 5;       // leaf 7 subleaf 0, EBX
constexpr unsigned avx512f_bit = 1u << 16;   // leaf 7 subleaf 0, EBX
constexpr unsigned sha_bit = 1u << 29;       // leaf 7 subleaf 0, EBX
constexpr unsigned avx512vl_bit = 1u << 31;  // leaf 7 subleaf 0, EBX
constexpr unsigned vaes_bit = 1u << 9;       // leaf 7 subleaf 0, ECX

// XCR0: the register state the operating system saves on a context switch.
constexpr std::uint64_t sse_and_avx_state = 0x6;  // XMM and the upper halves of YMM
constexpr std::uint64_t avx512_state = 0xe0;      // opmasks, upper ZMM0-15, ZMM16-31

std::uint64_t enabled_register_state() noexcept
{
#if defined(_MSC_VER) && !defined(__clang__)
    return _xgetbv(0);
#else
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
#endif
}

CpuFeatures detect() noexcept
{
    CpuFeatures found;
    const unsigned highest_leaf = cpuid(0, 0).eax;
    if (highest_leaf < 1) {
        return found;
    }
    const unsigned basic = cpuid(1, 0).ecx;
    const CpuidRegisters extended = highest_leaf >= 7 ? cpuid(7, 0) : CpuidRegisters{};
    const bool sse = (basic & ssse3_bit) != 0 && (basic & sse41_bit) != 0;
    found.sha_extensions = sse && (extended.ebx & sha_bit) != 0;
    found.aes_ni = sse && (basic & aes_bit) != 0;

    // Wide registers are only usable when the operating system saves them,
    // which XGETBV tells once OSXSAVE says the instruction may be used.
    if ((basic & osxsave_bit) == 0 || (basic & avx_bit) == 0) {
        return found;
    }
    const std::uint64_t state = enabled_register_state();
    if ((state & sse_and_avx_state) != sse_and_avx_state) {
        return found;
    }
    found.avx2 = (extended.ebx & avx2_bit) != 0;
    found.vaes_avx2 = found.avx2 && found.aes_ni && (extended.ecx & vaes_bit) != 0;
    found.avx512 = (state & avx512_state) == avx512_state && (extended.ebx & avx512f_bit) != 0 &&
                   (extended.ebx & avx512vl_bit) != 0;
    return found;
}

}  // namespace

const CpuFeatures& cpu_features() noexcept
{
    // The answer cannot change while the program runs; ask the processor once.
    static const CpuFeatures features = detect();
    return features;
}
#else
const CpuFeatures& cpu_features() noexcept
{
    static const CpuFeatures none;
    return none;
}
#endif

bool cpu_has_sha_extensions() noexcept
{
    return cpu_features().sha_extensions;
}

}  // namespace quillfen
