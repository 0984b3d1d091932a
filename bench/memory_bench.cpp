// Peak resident memory while a large file is encrypted and then decrypted,
// while a folder of large files is encrypted in batches, and while a run
// walks 100,000 files in one folder and in 1,000,
// measured in a child process so that nothing the bench itself holds counts.
// The kernel's high-water mark (VmHWM) is reset before each operation by
// writing 5 to /proc/self/clear_refs; each growth is that mark less the
// resident size the child had before its first operation.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"

#include "cipher/file_cipher.h"
#include "folders/folder_operation.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

// A field of /proc/self/status in KiB, or -1.
long status_kib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

bool reset_peak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

struct Growth {
    double encrypt_mib = -1;
    double decrypt_mib = -1;
    double folder_mib = -1;
    double walk_peak_mib = -1;
};

// Files enough for a batch as wide as any, each too large for one chunk.
constexpr std::size_t folder_files = 16;

// In a child of its own: both operations on one file, each from a reset
// mark; true when both wrote their file and the marks could be reset.
bool measure_one_file(const fs::path& folder, Growth& growth)
{
    bool ok = true;
    const long before = status_kib("VmRSS");
    const auto run = [&](FileOperation operation, const fs::path& input, const fs::path& output,
                         double& mib) {
        testing::ScriptedDialogs dialogs;
        ok = ok && reset_peak();
        ok = ok && operation(input, password, output, dialogs) == FileOutcome::written;
        mib = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
    };
    fs::create_directory(folder / "encrypted");
    fs::create_directory(folder / "decrypted");
    run(&encrypt_file, folder / "memory.bin", folder / "encrypted", growth.encrypt_mib);
    // The tmpfs need not hold the source and both outputs at once.
    fs::remove(folder / "memory.bin");
    run(&decrypt_file, folder / "encrypted" / "memory.bin.enc", folder / "decrypted",
        growth.decrypt_mib);
    return ok;
}

// In a fresh child too, since memory that the runs above freed may stay
// with the process and be reused unseen: a folder in batches, every file of
// a batch open and streamed at once.
bool measure_folder(const fs::path& folder, std::uint64_t file_bytes, Growth& growth)
{
    const fs::path many = folder / "many";
    const fs::path many_out = folder / "many_out";
    fs::create_directory(many);
    fs::create_directory(many_out);
    for (std::size_t i = 0; i < folder_files; ++i) {
        write_fixture_file(many / ("file_" + std::to_string(i)),
                           std::max<std::uint64_t>(file_bytes / (2 * folder_files), 4 << 20),
                           static_cast<unsigned>(i));
    }
    testing::ScriptedDialogs dialogs({many, many_out});
    const long before = status_kib("VmRSS");
    const bool ok =
        reset_peak() &&
        run_folder_operation(folder_encryption, password, dialogs).written == folder_files;
    growth.folder_mib = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
    return ok;
}

// Many empty files, in `folders` folders: a run's walk over them, with the
// selection of each file, costs what its listing holds. Decrypt Folder picks
// none of them, so the run is the walk alone; the mark is the child's whole
// resident peak, not its growth.
bool measure_walk(const fs::path& folder, std::size_t files, std::size_t folders, Growth& growth)
{
    const fs::path tree = folder / "tree";
    const fs::path out = folder / "out";
    fs::create_directory(tree);
    fs::create_directory(out);
    for (std::size_t i = 0; i < files; ++i) {
        const fs::path album = tree / ("album_" + std::to_string(i % folders));
        fs::create_directory(album);
        std::ofstream(album / ("photo_" + std::to_string(i) + ".jpg"));
    }
    testing::ScriptedDialogs dialogs({tree, out});
    const bool ok =
        reset_peak() && run_folder_operation(folder_decryption, password, dialogs).all_done();
    growth.walk_peak_mib = static_cast<double>(status_kib("VmHWM")) / 1024.0;
    return ok;
}

// Runs `measure` in a child process and gives what it filled in, or nothing
// when it failed.
std::optional<Growth> in_child(const std::function<bool(Growth&)>& measure)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        Growth growth;
        const bool ok = measure(growth) && ::write(pipe_ends[1], &growth, sizeof growth) ==
                                               static_cast<ssize_t>(sizeof growth);
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    Growth growth;
    const bool reported = child > 0 && ::read(pipe_ends[0], &growth, sizeof growth) ==
                                           static_cast<ssize_t>(sizeof growth);
    ::close(pipe_ends[0]);
    int status = 1;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
    if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return growth;
}

void time_peak_memory(benchmark::State& state, Results& results, const BenchSettings& settings)
{
    const fs::path base = settings.ram_folder.empty() ? settings.disk_folder : settings.ram_folder;
    for (auto _ : state) {
        const Stopwatch watch;
        std::optional<Growth> files;
        {
            const testing::TempFolder folder(base, "quillfen-bench-memory");
            write_fixture_file(folder.path() / "memory.bin", settings.memory_file_bytes, 2);
            files =
                in_child([&](Growth& growth) { return measure_one_file(folder.path(), growth); });
        }
        std::optional<Growth> batch;
        {
            const testing::TempFolder folder(base, "quillfen-bench-memory");
            batch = in_child([&](Growth& growth) {
                return measure_folder(folder.path(), settings.memory_file_bytes, growth);
            });
        }
        // 100,000 files at the default settings, in one folder and in 1,000.
        const std::size_t walk_files = 100 * settings.small_file_count;
        std::optional<Growth> walks[2];
        for (const std::size_t folders : {std::size_t{1}, walk_files / 100}) {
            const testing::TempFolder folder(base, "quillfen-bench-memory");
            walks[folders == 1 ? 0 : 1] = in_child([&](Growth& growth) {
                return measure_walk(folder.path(), walk_files, std::max<std::size_t>(folders, 1),
                                    growth);
            });
        }
        state.SetIterationTime(watch.seconds());
        if (!files || !batch || !walks[0] || !walks[1]) {
            state.SkipWithError("the child could not encrypt, decrypt or measure");
            return;
        }
        results.add(measure::encrypt_growth, files->encrypt_mib);
        results.add(measure::decrypt_growth, files->decrypt_mib);
        results.add(measure::folder_batch_growth, batch->folder_mib);
        results.add(measure::folder_batch_extra, batch->folder_mib - files->encrypt_mib);
        results.add(measure::walk_one_folder_peak, walks[0]->walk_peak_mib);
        results.add(measure::walk_many_folders_peak, walks[1]->walk_peak_mib);
        state.counters["encrypt_growth_MiB"] = files->encrypt_mib;
        state.counters["decrypt_growth_MiB"] = files->decrypt_mib;
        state.counters["folder_growth_MiB"] = batch->folder_mib;
    }
}

}  // namespace

void register_memory_benchmark(const BenchSettings& settings, Results& results)
{
    benchmark::RegisterBenchmark(std::string(measure::peak_memory).c_str(),
                                 [&settings, &results](benchmark::State& state) {
                                     time_peak_memory(state, results, settings);
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace quillfen::bench
