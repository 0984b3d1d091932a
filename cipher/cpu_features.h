#pragma once
// What the processor running this program can do, asked at run time, so one
// build serves both the machines with the instructions and those without.

namespace quillfen {

// Every flag is false on processors other than x86 and in builds for them.
// The flags for wide registers are true only when the operating system also
// saves those registers (XGETBV), so code using them can really run.
struct CpuFeatures {
    bool sha_extensions = false;  // SHA, with the SSSE3 and SSE4.1 code around it
    bool aes_ni = false;          // AES-NI, with SSSE3 and SSE4.1
    bool avx2 = false;
    bool vaes_avx2 = false;  // AES on 256-bit registers (VAES with AVX2)
    bool avx512 = false;     // AVX-512 Foundation with the Vector Length extensions
};

const CpuFeatures& cpu_features() noexcept;

// Whether code built in (`compiled`) can run here: it needs the one feature
// `needs` names, or nothing at all when that is null. The tables of key and
// CBC ways each ask this of their rows.
inline bool way_can_run(bool compiled, bool CpuFeatures::*needs) noexcept
{
    return compiled && (needs == nullptr || cpu_features().*needs);
}

// True when the processor has the x86 SHA extensions together with the SSSE3
// and SSE4.1 instructions the SHA-256 code around them needs.
bool cpu_has_sha_extensions() noexcept;

}  // namespace quillfen
