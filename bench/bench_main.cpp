// The bench: every measurement in one run, then the table of ratios.
//
//   quillfen_bench [--ram_folder=PATH] [--disk_folder=PATH] [--large_file_mib=N]
//                  [--memory_file_mib=N] [--small_files=N] [--small_file_kib=N]
//                  [Google Benchmark flags]

#include "bench/bench_settings.h"
#include "bench/chosen_ways.h"
#include "bench/benchmarks.h"
#include "bench/results.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// Google Benchmark 1.8 replaced a run's `error_occurred` with `skipped`, which
// also tells a benchmark that skipped itself on purpose (SkipWithMessage) from
// one that failed (SkipWithError); only a failure fails the bench. Whichever
// member the installed library has is the one compiled.
template <typename BenchmarkRun>
bool ended_in_error(const BenchmarkRun& run)
{
    if constexpr (requires { run.skipped; }) {
        return run.skipped == decltype(run.skipped)::SkippedWithError;
    } else {
        return run.error_occurred;
    }
}

// The console table as usual, remembering whether any benchmark failed, so
// that a broken benchmark fails the run.
class FailureNoticingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that logs stay plain text.
    FailureNoticingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (ended_in_error(run)) {
                failed = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};

// Google Benchmark flags this bench runs with unless told otherwise: the
// repetitions of different benchmarks shuffled among each other, short
// repetitions, and only their aggregates on the console.
const char* const default_flags[] = {
    "--benchmark_enable_random_interleaving=true",
    "--benchmark_min_time=0.1",
    "--benchmark_display_aggregates_only=true",
};

std::vector<char*> with_default_flags(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    for (const char* flag : default_flags) {
        const std::string_view name =
            std::string_view(flag).substr(0, std::string_view(flag).find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i) {
            given = given || std::string_view(argv[i]).substr(0, name.size()) == name;
        }
        if (!given) {
            arguments.push_back(const_cast<char*>(flag));
        }
    }
    arguments.push_back(nullptr);
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace quillfen::bench;
    try {
        const BenchSettings settings = take_settings(argc, argv);
        std::vector<char*> arguments = with_default_flags(argc, argv);
        int count = static_cast<int>(arguments.size()) - 1;
        benchmark::Initialize(&count, arguments.data());
        if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
            return 2;
        }
        Results results;
        register_key_derivation_benchmarks(results);
        register_large_file_benchmarks(settings, results);
        register_cbc_interleave_benchmarks(settings, results);
        register_memory_benchmark(settings, results);
        register_folder_benchmarks(settings, results);
        register_batch_benchmarks(settings, results);
        register_durability_benchmarks(settings, results);
        register_tree_benchmarks(settings, results);
        FailureNoticingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Drops the benchmarks and with them the fixture files they made.
        benchmark::ClearRegisteredBenchmarks();
        print_summary(results, describe(settings), std::cout);
        print_chosen_ways(std::cout);
        benchmark::Shutdown();
        if (reporter.failed) {
            std::cerr << "quillfen_bench: a benchmark failed\n";
            return 1;
        }
    } catch (const std::exception& failure) {
        std::cerr << "quillfen_bench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
