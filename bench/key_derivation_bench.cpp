// One key at the format's 100,000 iterations, every way there is, against
// the floor of 200,000 dependent SHA-256 compressions.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"
#include "bench/sha256_floor.h"

#include "cipher/file_format.h"
#include "cipher/kdf/key_ways.h"
#include "cipher/kdf/key_way_checks.h"
#include "cipher/key_derivation.h"
#include "cipher/kdf/pbkdf2_sha256.h"

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace quillfen::bench {
namespace {

constexpr unsigned floor_compressions = 2 * format::pbkdf2_iterations;

using Salt = std::array<std::uint8_t, format::salt_size>;

// A different salt for every call, as every file has.
Salt salt_number(std::uint64_t n)
{
    Salt salt{};
    std::memcpy(salt.data(), &n, sizeof n);
    return salt;
}

// Many short repetitions, which random interleaving spreads among those of
// the other ways, so that all are measured under the same conditions.
constexpr int repetitions = 10;

void register_repeated(std::string_view measure, std::function<void(benchmark::State&)> body)
{
    benchmark::RegisterBenchmark(std::string(measure).c_str(), std::move(body))
        ->UseManualTime()
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMillisecond);
}

// Each sample is the time of one call, divided by the keys it derives.
void add(std::string_view measure, Results& results, std::function<void(std::uint64_t)> work,
         std::size_t keys_per_call = 1)
{
    register_repeated(measure, [&results, measure, work, keys_per_call](benchmark::State& state) {
        std::uint64_t call = 0;
        for (auto _ : state) {
            const Stopwatch watch;
            work(call++);
            const double seconds = watch.seconds();
            state.SetIterationTime(seconds);
            results.add(measure, seconds / static_cast<double>(keys_per_call));
        }
    });
}

// Call `n`'s `count` keys of one password and as many different salts, as one
// folder's files have; `salts` holds the salts the requests point into.
std::vector<KeyRequest> requests_of_call(std::uint64_t n, std::size_t count,
                                         std::vector<Salt>& salts)
{
    salts.resize(count);
    std::vector<KeyRequest> requests;
    for (std::size_t i = 0; i < count; ++i) {
        salts[i] = salt_number(n * count + i);
        requests.push_back({password, salts[i]});
    }
    return requests;
}

using DeriveKeys = std::function<std::vector<SecureBuffer>(std::span<const KeyRequest>)>;

void add_per_key(std::string_view measure, Results& results, std::size_t count, DeriveKeys derive)
{
    const auto work = [count, derive](std::uint64_t n) {
        std::vector<Salt> salts;
        const std::vector<SecureBuffer> keys = derive(requests_of_call(n, count, salts));
        benchmark::DoNotOptimize(keys.data());
    };
    add(measure, results, work, count);
}

// Each call of `way` at its full width beside a floor chain, taking turns
// as to which goes first; a sample is the pair's ratio, per key.
void add_over_floor(std::string_view measure, Results& results, KeyWay way)
{
    const std::size_t width = key_way_width(way);
    register_repeated(measure, [&results, measure, way, width](benchmark::State& state) {
        std::uint64_t call = 0;
        std::vector<Salt> salts;
        for (auto _ : state) {
            const std::vector<KeyRequest> requests = requests_of_call(call, width, salts);
            const auto [way_seconds, floor_seconds] = time_in_turns(
                call++,
                [&] {
                    const Stopwatch watch;
                    const std::vector<SecureBuffer> keys =
                        derive_keys_by(way, requests, format::pbkdf2_iterations);
                    benchmark::DoNotOptimize(keys.data());
                    return watch.seconds();
                },
                [] {
                    const Stopwatch watch;
                    benchmark::DoNotOptimize(sha256_floor_chain(floor_compressions));
                    return watch.seconds();
                });
            state.SetIterationTime(way_seconds);
            results.add(measure, way_seconds / static_cast<double>(width) / floor_seconds);
        }
    });
}

}  // namespace

void register_key_derivation_benchmarks(Results& results)
{
    // Where the processor has no SHA extensions there is no floor to show and
    // generate_key takes the OpenSSL-contexts way.
    if (sha256_floor_available()) {
        add(measure::floor, results, [](std::uint64_t) {
            benchmark::DoNotOptimize(sha256_floor_chain(floor_compressions));
        });
    }

    add(measure::generate_key, results, [](std::uint64_t n) {
        const auto salt = salt_number(n);
        benchmark::DoNotOptimize(generate_key(password, salt).data());
    });

    if (key_way_usable(KeyWay::sha_extensions)) {
        add(measure::sha_extensions_way, results, [](std::uint64_t n) {
            const auto salt = salt_number(n);
            std::array<std::uint8_t, format::key_size> key{};
            pbkdf2_sha256::derive_with_sha_extensions(password, salt, format::pbkdf2_iterations,
                                                      key);
            benchmark::DoNotOptimize(key.data());
        });
    }

    // Each way of deriving several keys at once, forced on, at its full width:
    // alone, and each call beside a floor chain.
    struct BatchWay {
        KeyWay way;
        std::string_view per_key;
        std::string_view over_floor;
    };
    const BatchWay batch_ways[] = {
        {KeyWay::sha_extensions_pair, measure::sha_extensions_pair_way,
         measure::sha_extensions_pair_over_floor},
        {KeyWay::avx2_lanes, measure::avx2_lanes_way, measure::avx2_lanes_over_floor},
        {KeyWay::avx512_lanes, measure::avx512_lanes_way, measure::avx512_lanes_over_floor},
    };
    for (const BatchWay& batch : batch_ways) {
        if (!key_way_usable(batch.way)) {
            continue;
        }
        add_per_key(batch.per_key, results, key_way_width(batch.way),
                    [way = batch.way](std::span<const KeyRequest> requests) {
                        return derive_keys_by(way, requests, format::pbkdf2_iterations);
                    });
        if (sha256_floor_available()) {
            add_over_floor(batch.over_floor, results, batch.way);
        }
    }
    // And as the program picks them.
    for (const auto& [count, measure] : {std::pair{std::size_t{2}, measure::derive_keys_2},
                                         std::pair{std::size_t{16}, measure::derive_keys_16}}) {
        add_per_key(measure, results, count,
                    [](std::span<const KeyRequest> requests) { return derive_keys(requests); });
    }

    add(measure::openssl_contexts_way, results, [](std::uint64_t n) {
        const auto salt = salt_number(n);
        std::array<std::uint8_t, format::key_size> key{};
        pbkdf2_sha256::derive_with_openssl(password, salt, format::pbkdf2_iterations, key);
        benchmark::DoNotOptimize(key.data());
    });

    add(measure::pkcs5, results, [](std::uint64_t n) {
        const auto salt = salt_number(n);
        std::array<std::uint8_t, format::key_size> key{};
        PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt.data(),
                          static_cast<int>(salt.size()),
                          static_cast<int>(format::pbkdf2_iterations), EVP_sha256(),
                          static_cast<int>(key.size()), key.data());
        benchmark::DoNotOptimize(key.data());
    });
}

}  // namespace quillfen::bench
