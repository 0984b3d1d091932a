// One key at the format's 100,000 iterations, every way there is, against
// the floor of 200,000 dependent SHA-256 compressions.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"
#include "bench/sha256_floor.h"

#include "cipher/file_format.h"
#include "cipher/key_derivation.h"
#include "cipher/pbkdf2_sha256.h"

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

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

void timed(benchmark::State& state, Results& results, std::string_view measure,
           const std::function<void(std::uint64_t)>& work)
{
    std::uint64_t call = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        work(call++);
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        results.add(measure, seconds);
    }
}

// Many short repetitions, which random interleaving spreads among those of
// the other ways, so that all are measured under the same conditions.
constexpr int repetitions = 10;

void add(std::string_view measure, Results& results, std::function<void(std::uint64_t)> work)
{
    benchmark::RegisterBenchmark(std::string(measure).c_str(),
                                 [&results, measure, work](benchmark::State& state) {
                                     timed(state, results, measure, work);
                                 })
        ->UseManualTime()
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMillisecond);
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

    if (pbkdf2_sha256::sha_extensions_usable()) {
        add(measure::sha_extensions_way, results, [](std::uint64_t n) {
            const auto salt = salt_number(n);
            std::array<std::uint8_t, format::key_size> key{};
            pbkdf2_sha256::derive_with_sha_extensions(password, salt, format::pbkdf2_iterations,
                                                      key);
            benchmark::DoNotOptimize(key.data());
        });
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
