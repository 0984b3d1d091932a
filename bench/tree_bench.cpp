// Small files in 40 folders, in folders of 5 and in one folder, each against
// the limit of its work: the keys alone, derived 16 at a time, plus a copy
// of the same files without cipher (read, written to a new file, synced,
// renamed into place). Each sample times the run and its limit back to
// back, taking turns as to which goes first; their ratio is a sample of its
// own.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"

#include "cipher/file_format.h"
#include "cipher/key_derivation.h"
#include "folders/folder_operation.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

// The keys of `count` files: 16 at a time, as the widest batch derives them.
void derive_keys_alone(std::size_t count)
{
    constexpr std::size_t batch = 16;
    std::vector<std::array<std::uint8_t, format::salt_size>> salts(batch);
    for (std::size_t done = 0; done < count; done += batch) {
        std::vector<KeyRequest> requests;
        // The last batch may be short: 40 files make batches of 16, 16 and 8.
        for (std::size_t i = 0; i < batch && done + i < count; ++i) {
            const std::uint64_t n = done + i;
            // The file's number goes into the first bytes of the salt, so every key is derived
            // from a different salt.
            std::memcpy(salts[i].data(), &n, sizeof n);
            requests.push_back({password, salts[i]});
        }
        benchmark::DoNotOptimize(derive_keys(requests).data());
    }
}

// Writes to a ".part" file beside the target, syncs it and only then renames it, so the target's
// name never stands for a half-written copy. Throws if any step fails.
void copy_synced(const fs::path& from, const fs::path& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const fs::path temporary = to.string() + ".part";
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    char buffer[64 * 1024];
    bool ok = in >= 0 && out >= 0;
    // A read of 0 ends the loop with ok still true; a read error or a short write ends it with ok
    // false.
    for (ssize_t got = 0; ok && (got = ::read(in, buffer, sizeof buffer)) != 0;) {
        ok = got > 0 && ::write(out, buffer, static_cast<std::size_t>(got)) == got;
    }
    ok = ok && ::fdatasync(out) == 0;
    if (in >= 0) {
        ::close(in);
    }
    // The close stands before ok in the chain, so that the descriptor is closed after a failed
    // copy too, and a failing close counts as a failed copy.
    ok = out >= 0 && ::close(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), to.c_str()) != 0) {
        throw std::runtime_error("cannot copy " + from.string());
    }
}

void copy_tree(const fs::path& from, const fs::path& to)
{
    // The iterator yields a folder before its contents, so each target folder exists when its
    // files arrive. `to` itself must exist already.
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directory(target);
        } else {
            copy_synced(entry.path(), target);
        }
    }
}

struct Tree {
    std::optional<testing::TempFolder> base;
    std::size_t files = 0;
};

// `files` small files in `folders` folders, made on first use.
fs::path tree_of(Tree& tree, const fs::path& where, const char* name, std::size_t files,
                 std::size_t folders, std::size_t file_bytes)
{
    // The benchmark library may call a benchmark's function more than once; the files are made on
    // the first call and reused after that.
    if (!tree.base) {
        tree.base.emplace(where, std::string("quillfen-bench-") + name);
        const fs::path plain = tree.base->path() / "plain";
        fs::create_directory(plain);
        for (std::size_t i = 0; i < files; ++i) {
            char folder[32];
            char file[32];
            // Deals the files out in turn: with 40 folders, files 0 and 40 both go to album_000.
            // `folders` must not be 0.
            std::snprintf(folder, sizeof folder, "album_%03zu", i % folders);
            std::snprintf(file, sizeof file, "photo_%05zu.jpg", i);
            fs::create_directories(plain / folder);
            write_fixture_file(plain / folder / file, file_bytes, static_cast<unsigned>(i));
        }
        tree.files = files;
    }
    return tree.base->path() / "plain";
}

void time_against_limit(benchmark::State& state, Results& results, const fs::path& plain,
                        std::size_t files, std::string_view run_measure,
                        std::string_view ratio_measure)
{
    std::uint64_t sample = 0;
    for (auto _ : state) {
        // Output and copy lie beside "plain", not inside it, so neither run finds the other's
        // files in its input.
        const fs::path base = plain.parent_path();
        const testing::TempFolder encrypted(base, "out");
        const testing::TempFolder copied(base, "copy");
        const auto time_run = [&] {
            // Flushed before the watch starts, so that writes left over from earlier work are not
            // charged to this run.
            flush_file_systems();
            const Stopwatch watch;
            testing::ScriptedDialogs dialogs({plain, encrypted.path()});
            const RunCounts counts = run_folder_operation(folder_encryption, password, dialogs);
            // A negative time marks a failed or incomplete run, as no real time is below zero.
            return counts.all_done() && counts.written == files ? watch.seconds() : -1.0;
        };
        const auto time_limit = [&] {
            flush_file_systems();
            const Stopwatch watch;
            derive_keys_alone(files);
            copy_tree(plain, copied.path());
            return watch.seconds();
        };
        const auto [run_seconds, limit_seconds] = time_in_turns(sample++, time_run, time_limit);
        // Tested before anything is recorded, so a failed run adds no sample to the results.
        if (run_seconds < 0) {
            state.SkipWithError("a file was not written");
            return;
        }
        state.SetIterationTime(run_seconds);
        results.add(run_measure, run_seconds / static_cast<double>(files));
        // The two times come from the same sample: a run of 2.04 s against a limit of 2.00 s gives
        // 1.02.
        results.add(ratio_measure, run_seconds / limit_seconds);
    }
}

}  // namespace

void register_tree_benchmarks(const BenchSettings& settings, Results& results)
{
    const fs::path where = settings.ram_folder.empty() ? settings.disk_folder : settings.ram_folder;
    const std::size_t files = 2 * settings.small_file_count;
    // 2,000 files get 40 folders, while 10 files get 5, so that each folder holds at least two.
    // The outer max keeps the count above zero, which tree_of divides by.
    const std::size_t folders = std::max<std::size_t>(1, std::min<std::size_t>(40, files / 2));
    struct Case {
        const char* name;
        std::size_t folders;
        std::string_view run_measure;
        std::string_view ratio_measure;
    };
    const Case cases[] = {
        {"tree", folders, measure::tree_encrypt, measure::tree_encrypt_ratio},
        {"small-folders", std::max<std::size_t>(1, files / 5), measure::small_folders_encrypt,
         measure::small_folders_encrypt_ratio},
        {"flat", 1, measure::flat_encrypt, measure::flat_encrypt_ratio},
    };
    for (const Case& one : cases) {
        // One tree for each case, owned by the lambda's copy of the pointer, so it lasts as long
        // as the registered benchmark.
        const auto tree = std::make_shared<Tree>();
        // The lambda runs after this function has returned, so `one` is copied from the local
        // array, while results and settings are held by reference and must outlive the benchmarks.
        add_sampled(one.run_measure, 5,
                    [&results, tree, where, files, one, &settings](benchmark::State& state) {
                        const fs::path plain = tree_of(*tree, where, one.name, files, one.folders,
                                                       settings.small_file_bytes);
                        time_against_limit(state, results, plain, files, one.run_measure,
                                           one.ratio_measure);
                    });
    }
}

}  // namespace quillfen::bench
