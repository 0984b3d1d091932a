#include "cipher/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define QUILLFEN_X86 1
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
constexpr unsigned ssse3_bit = 1u << 9;   // leaf 1, ECX
constexpr unsigned sse41_bit = 1u << 19;  // leaf 1, ECX
constexpr unsigned sha_bit = 1u << 29;    // leaf 7 subleaf 0, EBX

bool detect_sha_extensions() noexcept
{
    const unsigned highest_leaf = cpuid(0, 0).eax;
    if (highest_leaf < 7) {
        return false;
    }
    const unsigned features = cpuid(1, 0).ecx;
    const unsigned extended = cpuid(7, 0).ebx;
    return (features & ssse3_bit) != 0 && (features & sse41_bit) != 0 && (extended & sha_bit) != 0;
}

}  // namespace

bool cpu_has_sha_extensions() noexcept
{
    // The answer cannot change while the program runs; ask the processor once.
    static const bool available = detect_sha_extensions();
    return available;
}
#else
bool cpu_has_sha_extensions() noexcept
{
    return false;
}
#endif

}  // namespace quillfen
