// The bench: every measurement in one run, then the table of ratios.
//
//   quillfen_bench [--ram_folder=PATH] [--disk_folder=PATH] [--large_file_mib=N]
//                  [--memory_file_mib=N] [--small_files=N] [--small_file_kib=N]
//                  [Google Benchmark flags]

#include "bench/benchmarks.h"
#include "bench/bench_settings.h"
#include "bench/results.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>

namespace {

// The console table as usual, remembering whether any benchmark failed, so
// that a broken benchmark fails the run.
class FailureNoticingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace quillfen::bench;
    try {
        const BenchSettings settings = take_settings(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            return 2;
        }
        Results results;
        register_key_derivation_benchmarks(results);
        register_large_file_benchmarks(settings, results);
        register_memory_benchmark(settings, results);
        register_folder_benchmarks(settings, results);
        FailureNoticingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Drops the benchmarks and with them the fixture files they made.
        benchmark::ClearRegisteredBenchmarks();
        print_summary(results, describe(settings), std::cout);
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
