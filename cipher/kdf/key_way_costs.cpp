// The ways' costs on this processor, and the plan for a number of pending
// keys at those costs.

#include "cipher/kdf/key_way_checks.h"
#include "cipher/kdf/key_ways.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillfen {
namespace {

using Clock = std::chrono::steady_clock;

// A run of one iteration is the way's setup alone; one of `1 + timed`
// iterations adds `timed` of its chain. A hundred is enough to be told from
// the clock's resolution and the setup, and costs under a tenth of a
// millisecond on the slowest way.
constexpr unsigned timed_iterations = 100;
constexpr int rounds = 2;

double run_ns(KeyWay way, std::span<const KeyRequest> requests, unsigned iterations,
              std::span<SecureBuffer> keys)
{
    const Clock::time_point start = Clock::now();
    run_key_way(way, requests, iterations, keys);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// A run that costs the plan it begins no more than this share of its own
// cost over the quickest plan counts as just as quick: so small a gap is
// timing noise, and whole plans of such runs stay within it of the quickest.
constexpr double noise = 0.03;

// Up to two runs of the widest way the plan is made exactly; beyond, whole
// runs of the widest way are set aside first, as any plan ends the same way.
constexpr std::size_t planned_exactly = 2 * widest_key_way_width;

// Total cost of the quickest plan for 0 to planned_exactly keys.
std::array<double, planned_exactly + 1> quickest_totals(const KeyWayCosts& costs) noexcept
{
    std::array<double, planned_exactly + 1> total{};
    for (std::size_t n = 1; n <= planned_exactly; ++n) {
        // OpenSSL's way always runs, whatever the timing said of it.
        total[n] = KeyWayCosts::unusable;
        for (const KeyWay way : all_key_ways) {
            const double cost = costs.per_iteration_ns[static_cast<std::size_t>(way)];
            if (cost < KeyWayCosts::unusable || way == KeyWay::openssl) {
                const std::size_t rest = n - std::min(key_way_width(way), n);
                total[n] = std::min(total[n], std::max(cost, 0.0) + total[rest]);
            }
        }
    }
    return total;
}

}  // namespace

KeyWayCosts time_key_ways() noexcept
try {
    KeyWayCosts costs;
    const std::string_view password = "timing";
    const std::uint8_t salt[16] = {};
    const std::vector<KeyRequest> requests(widest_key_way_width, KeyRequest{password, salt});
    std::vector<SecureBuffer> keys(widest_key_way_width);
    // OpenSSL sets itself up on its first use (about a millisecond), which
    // any first key or file pays: not part of any way's cost, nor of ours.
    run_key_way(KeyWay::openssl, std::span(requests).first(1), 1, keys);
    const Clock::time_point start = Clock::now();
    std::array<double, all_key_ways.size()> setup_ns, with_chain_ns;
    setup_ns.fill(KeyWayCosts::unusable);
    with_chain_ns.fill(KeyWayCosts::unusable);
    // Round after round over all the ways, so that a stretch of a busier
    // machine weighs on each of them.
    for (int round = 0; round < rounds; ++round) {
        for (const KeyWay way : all_key_ways) {
            if (!key_way_usable(way)) {
                continue;
            }
            const auto i = static_cast<std::size_t>(way);
            const auto lanes = std::span(requests).first(key_way_width(way));
            try {
                setup_ns[i] = std::min(setup_ns[i], run_ns(way, lanes, 1, keys));
                with_chain_ns[i] =
                    std::min(with_chain_ns[i], run_ns(way, lanes, 1 + timed_iterations, keys));
            } catch (...) {
                setup_ns[i] = with_chain_ns[i] = KeyWayCosts::unusable;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < all_key_ways.size(); ++i) {
        if (with_chain_ns[i] < KeyWayCosts::unusable && setup_ns[i] < KeyWayCosts::unusable) {
            costs.per_iteration_ns[i] =
                std::max(with_chain_ns[i] - setup_ns[i], 0.0) / timed_iterations;
        }
    }
    costs.measuring_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return costs;
} catch (...) {
    // No memory for the runs: every way unusable, so OpenSSL's derives.
    return {};
}

KeyWay key_way_for(std::size_t pending, const KeyWayCosts& costs) noexcept
{
    if (pending > planned_exactly) {
        pending = planned_exactly - widest_key_way_width +
                  (pending - planned_exactly - 1) % widest_key_way_width + 1;
    }
    if (pending == 0) {
        pending = 1;
    }
    const auto total = quickest_totals(costs);
    // The plans that begin with each way, in the table's order.
    KeyWay quickest = KeyWay::openssl;
    double quickest_total = KeyWayCosts::unusable;
    KeyWay widest_busy = KeyWay::openssl;
    std::size_t widest_busy_width = 0;
    double widest_busy_total = KeyWayCosts::unusable;
    for (const KeyWay way : all_key_ways) {
        const double cost = costs.per_iteration_ns[static_cast<std::size_t>(way)];
        if (!(cost < KeyWayCosts::unusable) && way != KeyWay::openssl) {
            continue;
        }
        const std::size_t width = key_way_width(way);
        const double plan = std::max(cost, 0.0) + total[pending - std::min(width, pending)];
        if (plan < quickest_total) {
            quickest = way;
            quickest_total = plan;
        }
        const bool wider =
            width > widest_busy_width || (width == widest_busy_width && plan < widest_busy_total);
        if (width <= pending && wider && plan <= total[pending] + noise * std::max(cost, 0.0)) {
            widest_busy = way;
            widest_busy_width = width;
            widest_busy_total = plan;
        }
    }
    return widest_busy_width != 0 ? widest_busy : quickest;
}

}  // namespace quillfen
