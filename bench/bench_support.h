#pragma once
// Small helpers the benchmarks share: fixture files,
// child processes and a stopwatch.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillfen::bench {

// Writes `size` bytes of cheap, incompressible-looking content.
void write_fixture_file(const std::filesystem::path& path, std::uint64_t size, unsigned seed);

// Runs a program found on PATH with these arguments and waits for it; gives
// its exit status (-1 when it did not exit normally). Standard input and
// output are inherited.
int run_program(const std::vector<std::string>& arguments);

// Pushes all dirty data to the disks, so that a timed run does not pay for
// the writes of what came before it.
void flush_file_systems();

// Registers a benchmark timed by its own stopwatch, one iteration to a
// sample, `samples` samples.
template <typename Body>
void add_sampled(std::string_view name, int samples, Body body)
{
    benchmark::RegisterBenchmark(std::string(name).c_str(), body)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(samples)
        ->Unit(benchmark::kMillisecond);
}

// Runs `first` and `second`, each returning the seconds it took, back to
// back, the one going first changing with `turn`, so that a machine growing
// busier or quieter weighs on both alike. Gives {first's, second's}.
template <typename First, typename Second>
std::pair<double, double> time_in_turns(std::uint64_t turn, First first, Second second)
{
    if (turn % 2 == 0) {
        const double first_seconds = first();
        return {first_seconds, second()};
    }
    const double second_seconds = second();
    return {first(), second_seconds};
}

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace quillfen::bench
