#pragma once
// Small helpers the benchmarks share: scratch folders, fixture files,
// child processes and a stopwatch.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillfen::bench {

// A fresh folder inside `base`, removed with its content on destruction.
class ScratchFolder {
public:
    ScratchFolder(const std::filesystem::path& base, const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// Writes `size` bytes of cheap, incompressible-looking content.
void write_fixture_file(const std::filesystem::path& path, std::uint64_t size, unsigned seed);

// Runs a program found on PATH with these arguments and waits for it; gives
// its exit status (-1 when it did not exit normally). Standard input and
// output are inherited.
int run_program(const std::vector<std::string>& arguments);

// Pushes all dirty data to the disks, so that a timed run does not pay for
// the writes of what came before it.
void flush_file_systems();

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
