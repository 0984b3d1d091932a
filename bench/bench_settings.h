#pragma once
// What the bench measures on and how big: sizes and counts come from the
// command line, so that CI can run every benchmark on a few MiB while the
// full run uses the sizes the figures are quoted for.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quillfen::bench {

struct BenchSettings {
    std::filesystem::path ram_folder;   // on a tmpfs; empty when none is at hand
    std::filesystem::path disk_folder;  // on the real disk
    std::uint64_t large_file_bytes = std::uint64_t{512} << 20;
    std::uint64_t memory_file_bytes = std::uint64_t{2} << 30;
    std::size_t small_file_count = 1000;
    std::size_t small_file_bytes = 4096;
    std::size_t photo_file_count = 200;
    std::size_t photo_file_bytes = std::size_t{3} << 20;
};

// Reads the bench's own flags and removes them from argv, since Google
// Benchmark refuses flags it does not know:
//   --ram_folder=PATH      a folder on a tmpfs (default: /dev/shm when it is one)
//   --disk_folder=PATH     a folder on the real disk (default: the current folder)
//   --large_file_mib=N     the large file (default 512)
//   --memory_file_mib=N    the file whose peak memory is measured (default 2048)
//   --small_files=N        files in the small-file folder (default 1000)
//   --small_file_kib=N     the size of each (default 4)
//   --photo_files=N        files in the folder of photos (default 200)
//   --photo_file_kib=N     the size of each (default 3072)
// Throws std::invalid_argument for a malformed value.
BenchSettings take_settings(int& argc, char** argv);

bool is_on_tmpfs(const std::filesystem::path& folder);

std::string describe(const BenchSettings& settings);

}  // namespace quillfen::bench
