// A folder of many small files through the folder operation, driven by
// scripted dialogs, against one generate_key per file: what the walk, the
// reads, the syncs and the publishing add to the key derivation. On the real
// disk, where the syncs cost what they cost, and on a tmpfs, where they cost
// nothing. And the same files through the openssl tool, one process per
// file, as a user would otherwise script it.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"
#include "bench/fixture_folder.h"

#include "cipher/file_format.h"
#include "cipher/key_derivation.h"
#include "folders/folder_operation.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

// generate_key as many times as there are files: the cost the folder
// operation is held to.
double time_keys(Results& results, std::size_t count)
{
    // Only the derivations below fall under this watch. They run one after another, with no
    // batching.
    const Stopwatch watch;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, format::salt_size> salt{};
        // The index fills the first 8 bytes of the salt and the rest stay zero, so no two keys of
        // a run share a salt. The salt must be at least 8 bytes long for this copy.
        std::memcpy(salt.data(), &i, sizeof i);
        // Keeps the compiler from dropping a derivation whose key is never used. The returned key
        // lives until the end of this statement, so the pointer is valid here.
        benchmark::DoNotOptimize(generate_key(password, salt).data());
    }
    const double seconds = watch.seconds();
    results.add(measure::keys_for_folder, seconds);
    return seconds;
}

// The names under which one folder run is recorded: its seconds, and those seconds divided by the
// time of the same number of single keys.
struct FolderMeasures {
    std::string_view time;
    std::string_view over_keys;
};

// Each iteration times the keys first and the folder run right after, so that both halves of the
// ratio meet similar conditions. If the keys take 20 s and the folder 21 s, the ratio is 1.05; a
// value below 1 means the folder run beat one key at a time.
void time_folder_operation(benchmark::State& state, Results& results, FolderMeasures measures,
                           FixtureFolder& files, const FolderOperation& operation)
{
    // Asking for the path here also builds the fixture on first use, which keeps that work out of
    // the timed part.
    const fs::path input = operation.files->encrypts ? files.plain() : files.encrypted();
    for (auto _ : state) {
        // The output folder lies beside the plain and encrypted folders, so it is on the same file
        // system as the input but outside the tree being walked.
        const testing::TempFolder output(files.folder(), "out");
        testing::ScriptedDialogs dialogs({input, output.path()});
        const double keys_seconds = time_keys(results, files.count());
        // This comes after the keys and directly before the watch, so the folder run starts with
        // no earlier writes pending.
        flush_file_systems();
        const Stopwatch watch;
        const RunCounts counts = run_folder_operation(operation, password, dialogs);
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        // A run that wrote fewer files would look faster than it is, so it gives no sample. The
        // loop must be left after SkipWithError.
        if (!counts.all_done() || counts.written != files.count()) {
            state.SkipWithError("the folder operation did not write every file");
            return;
        }
        results.add(measures.time, seconds);
        results.add(measures.over_keys, seconds / keys_seconds);
        state.counters["over_keys"] = seconds / keys_seconds;
    }
    state.counters["files"] = static_cast<double>(files.count());
}

// The sample covers the whole folder, including the start of one process per file and a key
// derivation in each.
void time_openssl_tool(benchmark::State& state, Results& results, FixtureFolder& files)
{
    for (auto _ : state) {
        const testing::TempFolder output(files.folder(), "openssl");
        flush_file_systems();
        const Stopwatch watch;
        // Nothing in this loop syncs the outputs, so the time ends when the last process exits,
        // even if its data has not reached the disk.
        for (const auto& entry : fs::directory_iterator(files.plain())) {
            const fs::path target = output.path() / (entry.path().filename().string() + ".enc");
            // The tool reads the password from the environment variable that
            // register_folder_benchmarks sets, so that must have happened before this body runs.
            const int status =
                run_program({"openssl", "enc", "-aes-256-cbc", "-pbkdf2", "-iter", "100000", "-md",
                             "sha256", "-salt", "-in", entry.path().string(), "-out",
                             target.string(), "-pass", std::string("env:") + password_variable});
            if (status != 0) {
                state.SkipWithError("openssl enc failed");
                return;
            }
        }
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        results.add(measure::openssl_tool, seconds);
    }
    state.counters["files"] = static_cast<double>(files.count());
}

// One sample per measure, since each one already goes over a whole folder of files.
template <typename Body>
void add(std::string_view name, Body body)
{
    add_sampled(name, 1, body);
}

}  // namespace

void register_folder_benchmarks(const BenchSettings& settings, Results& results)
{
    ::setenv(password_variable, password, 1);
    // The bodies below share ownership of this fixture, so it outlives this function and its files
    // are made once for all the disk measures. Nothing is written until the first body asks for a
    // path.
    const auto disk = std::make_shared<FixtureFolder>(
        settings.disk_folder, "small", settings.small_file_count, settings.small_file_bytes);
    add(measure::disk_folder_encrypt, [&results, disk](benchmark::State& state) {
        time_folder_operation(state, results,
                              {measure::disk_folder_encrypt, measure::disk_folder_encrypt_ratio},
                              *disk, folder_encryption);
    });
    add(measure::disk_folder_decrypt, [&results, disk](benchmark::State& state) {
        time_folder_operation(state, results,
                              {measure::disk_folder_decrypt, measure::disk_folder_decrypt_ratio},
                              *disk, folder_decryption);
    });
    // Without a RAM folder the tmpfs measures are not registered at all. With one, they get a
    // fixture of their own, so that inputs and outputs are both on it.
    if (!settings.ram_folder.empty()) {
        const auto ram = std::make_shared<FixtureFolder>(
            settings.ram_folder, "small", settings.small_file_count, settings.small_file_bytes);
        add(measure::tmpfs_folder_encrypt, [&results, ram](benchmark::State& state) {
            time_folder_operation(
                state, results,
                {measure::tmpfs_folder_encrypt, measure::tmpfs_folder_encrypt_ratio}, *ram,
                folder_encryption);
        });
        add(measure::tmpfs_folder_decrypt, [&results, ram](benchmark::State& state) {
            time_folder_operation(
                state, results,
                {measure::tmpfs_folder_decrypt, measure::tmpfs_folder_decrypt_ratio}, *ram,
                folder_decryption);
        });
    }
    // Reads the same plain files as the disk encryption above, so the two times can be compared
    // directly.
    add(measure::openssl_tool,
        [&results, disk](benchmark::State& state) { time_openssl_tool(state, results, *disk); });
}

}  // namespace quillfen::bench
