#pragma once
// What the processor running this program can do, asked at run time, so one
// build serves both the machines with the instructions and those without.

namespace quillfen {

// True when the processor has the x86 SHA extensions together with the SSSE3
// and SSE4.1 instructions the SHA-256 code around them needs. Always false on
// other processors and in builds for them.
bool cpu_has_sha_extensions() noexcept;

}  // namespace quillfen
