#pragma once
// The keys of several files at once. Each key is the format's PBKDF2-HMAC-
// SHA256 of its own password and salt, exactly as generate_key gives it; the
// processor's SHA and vector units run several keys' chains side by side,
// which costs little more time than one.
//
// Each way is one row of the table in key_ways.cpp (its name, its width,
// what the processor must have, how to run it) and, where it has code of its
// own, one folder below this one whose CMakeLists.txt says how that code is
// compiled. Which way derives a number of pending keys follows what each way
// costs on this processor, timed once. Before its first use, each way must
// give a known answer in all its lanes; a way that does not is never used
// again and OpenSSL derives instead. KeyWayChecks::taken is the one place
// that says which way goes.

#include "cipher/secure_buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillfen {

struct KeyRequest {
    std::string_view password;
    std::span<const std::uint8_t> salt;
};

//   openssl              OpenSSL's SHA-256, one key at a time; everywhere
//   sha_extensions       one chain on the SHA extensions (shani/)
//   sha_extensions_pair  two chains interleaved on the SHA extensions (shani/)
//   avx2_lanes           8 keys in AVX2 registers (avx2/)
//   avx512_lanes         16 keys in AVX-512 registers (avx512/)
enum class KeyWay { openssl, sha_extensions, sha_extensions_pair, avx2_lanes, avx512_lanes };
inline constexpr std::array all_key_ways = {KeyWay::openssl, KeyWay::sha_extensions,
                                            KeyWay::sha_extensions_pair, KeyWay::avx2_lanes,
                                            KeyWay::avx512_lanes};

// The most keys one run of any way derives (AVX-512's sixteen lanes).
inline constexpr std::size_t widest_key_way_width = 16;

std::string_view key_way_name(KeyWay way) noexcept;
// How many keys one run of the way derives at once.
std::size_t key_way_width(KeyWay way) noexcept;
// True when this build has the way and this processor can run it.
bool key_way_usable(KeyWay way) noexcept;

// What one run of each way costs on this processor. No constant tuned on one
// processor decides for another: a run of sixteen AVX-512 lanes costs as much
// as 13 keys on two SHA chains on one processor of a family and 7.7 on the
// next.
struct KeyWayCosts {
    static constexpr double unusable = std::numeric_limits<double>::infinity();
    // Nanoseconds per iteration of one run of each way, all its lanes at
    // once, by KeyWay; `unusable` where the way cannot run. Only the ratios
    // between ways matter.
    std::array<double, all_key_ways.size()> per_iteration_ns = filled(unusable);
    // How long measuring them took.
    double measuring_ns = 0;

private:
    static constexpr std::array<double, all_key_ways.size()> filled(double value)
    {
        std::array<double, all_key_ways.size()> values{};
        values.fill(value);
        return values;
    }
};

// Times every usable way here: a run of one iteration and one of a hundred,
// twice each, the difference of the fastest of each taken, so that a run's
// setup and a passing interruption weigh on neither; under half a
// millisecond in all. A way that fails counts as unusable.
KeyWayCosts time_key_ways() noexcept;

// The way to run first for `pending` keys (≥ 1) at these costs: the one
// that begins the quickest plan for all of them, a run costing the same
// however few of its lanes have work. A way whose lanes all have work wins
// over a quicker plan that saves less than 3 % of its run (a gap that size
// is timing noise, and the wider run keeps more of a batch together); one
// that would leave lanes idle must be quicker. Always a way the costs call usable, or OpenSSL's; the same
// costs give the same answers.
KeyWay key_way_for(std::size_t pending, const KeyWayCosts& costs) noexcept;

// Laid on the keys of every run of a way, for tests: it stands for a
// processor, or an emulator, that computes some lane wrongly.
using KeyOutputFault = void (*)(KeyWay way, std::span<SecureBuffer> keys);

// How the ways' costs are found: time_key_ways, or a test's own.
using KeyWayTiming = KeyWayCosts (*)();

// What each way costs here and which ways gave their known answer, each
// found on first use, and so which way derives the next keys. The program
// keeps one for the whole process (way_checks.h); a test passes its own,
// with a fault to see the fallback or with costs of its own.
class KeyWayChecks {
public:
    explicit KeyWayChecks(KeyOutputFault fault = nullptr, KeyWayTiming timing = &time_key_ways)
        : fault_(fault), timing_(timing)
    {
    }
    KeyOutputFault fault() const noexcept { return fault_; }

    // Runs the check the first time a way is asked about.
    bool passed(KeyWay way);
    // The ways' costs, measured on the first call; the same ever after.
    const KeyWayCosts& costs();
    // The way chosen for this many pending keys (≥ 1) at costs(), before its
    // check.
    KeyWay planned(std::size_t pending);
    // The way derive_keys takes with this many keys still pending (≥ 1):
    // planned(pending) if it gave its known answer, else OpenSSL's.
    KeyWay taken(std::size_t pending);
    // One run of a way, with the fault laid on: keys[i] for requests[i], at
    // most the way's width of them.
    void run(KeyWay way, std::span<const KeyRequest> requests, unsigned iterations,
             std::span<SecureBuffer> keys) const;

private:
    KeyOutputFault fault_;
    KeyWayTiming timing_;
    std::optional<KeyWayCosts> costs_;
    std::array<std::optional<bool>, all_key_ways.size()> passed_{};
};

// The 32-byte keys of the requests at `iterations` (≥ 1), in the requests'
// order, each run by the way `checks` takes for the keys still pending,
// calling `between_runs` between one run and the next so that a caller can
// keep a window alive (16 keys one after another on OpenSSL take about a
// third of a second). Throws CipherError when an input is too long, the
// count is 0, or OpenSSL fails.
std::vector<SecureBuffer> derive_keys_checked(std::span<const KeyRequest> requests,
                                              unsigned iterations, KeyWayChecks& checks,
                                              const std::function<void()>& between_runs = {});

}  // namespace quillfen
