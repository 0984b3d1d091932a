#pragma once
// The floor that key derivation is judged against: a chain of SHA-256
// compressions on the SHA extensions, each starting from the state the one
// before produced, so that none can begin before its predecessor ends. This
// is the bench's own code, apart from the program's, and the least work that
// any chain of that many compressions needs.

#include <cstdint>

namespace quillfen::bench {

// True where the chain can run (x86 with the SHA extensions).
bool sha256_floor_available() noexcept;

// Runs `compressions` dependent compressions; returns a word of the final
// state so that the work cannot be optimised away.
std::uint32_t sha256_floor_chain(unsigned compressions) noexcept;

}  // namespace quillfen::bench
