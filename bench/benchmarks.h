#pragma once
// The benchmark groups. Each registers its benchmarks with Google Benchmark;
// every timed sample also goes into `results` for the closing table.

#include "bench/bench_settings.h"
#include "bench/results.h"

#include "cipher/file_cipher.h"

namespace quillfen::bench {

void register_key_derivation_benchmarks(Results& results);
void register_large_file_benchmarks(const BenchSettings& settings, Results& results);
void register_cbc_interleave_benchmarks(const BenchSettings& settings, Results& results);
void register_memory_benchmark(const BenchSettings& settings, Results& results);
void register_folder_benchmarks(const BenchSettings& settings, Results& results);
void register_batch_benchmarks(const BenchSettings& settings, Results& results);
void register_durability_benchmarks(const BenchSettings& settings, Results& results);
void register_tree_benchmarks(const BenchSettings& settings, Results& results);

// The password every benchmark encrypts with; also given to the openssl tool
// through this environment variable, never on its command line.
inline constexpr const char* password = "correct horse battery staple";
inline constexpr const char* password_variable = "QUILLFEN_BENCH_PASSWORD";

using FileOperation = FileOutcome (*)(const std::filesystem::path&, std::string_view,
                                      const std::filesystem::path&, Dialogs&);

}  // namespace quillfen::bench
