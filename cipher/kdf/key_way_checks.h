#pragma once
// What derive_keys (key_ways.h) is made of, open for the tests and the
// benchmarks but used by no other part of the program: one run of a way,
// a way forced on for many keys, and the known-answer checks that decide
// whether a way may be used at all.

#include "cipher/kdf/key_ways.h"
#include "cipher/secure_buffer.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace quillfen {

// 32-byte keys by one forced way (which must be usable) at any iteration
// count ≥ 1, in runs of the way's width; no known-answer check. For tests
// and the bench.
std::vector<SecureBuffer> derive_keys_by(KeyWay way, std::span<const KeyRequest> requests,
                                         unsigned iterations);

// One run of a way: derives keys[i] for requests[i], at most the way's width.
using KeyWayRun = void (*)(KeyWay way, std::span<const KeyRequest> requests, unsigned iterations,
                           std::span<SecureBuffer> keys);
void run_key_way(KeyWay way, std::span<const KeyRequest> requests, unsigned iterations,
                 std::span<SecureBuffer> keys);

// Which ways gave the known answer, each asked on its first use. derive_keys
// keeps one for the whole program; a test passes its own, with a run that
// goes wrong, to see the fallback.
class KeyWayChecks {
public:
    explicit KeyWayChecks(KeyWayRun run = &run_key_way) : run_(run) {}
    KeyWayRun run() const noexcept { return run_; }
    // Runs the check the first time a way is asked about.
    bool passed(KeyWay way);

private:
    KeyWayRun run_;
    std::array<std::optional<bool>, all_key_ways.size()> passed_{};
};

// derive_keys with the iteration count and the checks passed in.
std::vector<SecureBuffer> derive_keys_checked(std::span<const KeyRequest> requests,
                                              unsigned iterations, KeyWayChecks& checks,
                                              const std::function<void()>& between_runs = {});

}  // namespace quillfen
