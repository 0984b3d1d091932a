#pragma once
// What derive_keys_checked (key_ways.h) is made of, open for the tests and
// the benchmarks but used by no other part of the program: one run of a way
// and a way forced on for many keys, neither of them checked.

#include "cipher/kdf/key_ways.h"
#include "cipher/secure_buffer.h"

#include <span>
#include <vector>

namespace quillfen {

// 32-byte keys by one forced way (which must be usable) at any iteration
// count ≥ 1, in runs of the way's width; no known-answer check. For tests
// and the bench.
std::vector<SecureBuffer> derive_keys_by(KeyWay way, std::span<const KeyRequest> requests,
                                         unsigned iterations);

// One run of a way: derives keys[i] for requests[i], at most the way's width.
void run_key_way(KeyWay way, std::span<const KeyRequest> requests, unsigned iterations,
                 std::span<SecureBuffer> keys);

}  // namespace quillfen
