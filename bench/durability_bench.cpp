// What making a folder of small files durable costs per file, two ways, on
// the real disk: each file synced with fsync before its rename, as files
// were before batches; and a batch's way, writeback started on the whole
// batch with sync_file_range, then fdatasync on each (through the program's
// own OutputFile), then the renames. Both end with one sync of the folder.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"

#include "platform/files.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

// How many files go through writing, flushing and renaming together in batched. 20 files make one
// batch of 16 and one of 4.
constexpr std::size_t batch_size = 16;

// Both ways name their files here, so they create the same folder entries. Index 7 gives
// photo_7.jpg.enc.
fs::path final_path(const fs::path& folder, std::size_t i)
{
    return folder / ("photo_" + std::to_string(i) + ".jpg.enc");
}

// Finishes one file completely before it starts the next, so each fsync waits for a single file's
// data. The first failure ends the loop with false, which the caller reports as a skipped
// benchmark.
bool fsync_each(const fs::path& folder, std::size_t count, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path target = final_path(folder, i);
        // The temporary file is in the target's own folder, because a rename cannot cross file
        // systems.
        const fs::path temporary = folder / ("." + target.filename().string() + ".partial");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        // A short write counts as a failure and is not continued, and fsync is then left out. The
        // descriptor is closed in either case.
        const bool written =
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
        ::close(fd);
        // RENAME_NOREPLACE makes the rename fail when the target exists, so a leftover file ends
        // the run instead of being replaced.
        if (!written || ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                                    RENAME_NOREPLACE) != 0) {
            return false;
        }
    }
    return true;
}

void batched(const fs::path& folder, std::size_t count, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t first = 0; first < count; first += batch_size) {
        std::vector<std::unique_ptr<platform::OutputFile>> files;
        for (std::size_t i = first; i < std::min(count, first + batch_size); ++i) {
            files.push_back(std::make_unique<platform::OutputFile>(final_path(folder, i)));
            files.back()->write_all(bytes);
        }
        // Writeback is requested for the whole batch before anything waits on one file, so the
        // disk can work on the later files while make_durable waits on the first.
        for (const auto& file : files) {
            file->start_writeback();
        }
        for (const auto& file : files) {
            file->make_durable();
        }
        // The final names are given only after make_durable has gone over the whole batch. Moving
        // this into the loop above would mix renames with the waits.
        for (const auto& file : files) {
            file->publish();
        }
    }
}

void time_durability(benchmark::State& state, Results& results, const BenchSettings& settings,
                     bool batch)
{
    const std::size_t count = settings.small_file_count;
    const std::vector<std::uint8_t> bytes(settings.small_file_bytes, 0x5a);
    for (auto _ : state) {
        // Each iteration gets a new folder, since the file names repeat and fsync_each fails on a
        // target that is already there.
        const testing::TempFolder folder(settings.disk_folder, "quillfen-bench-durability");
        // Data still unwritten from earlier work is flushed before the watch starts, or its cost
        // would fall on this sample.
        flush_file_systems();
        const Stopwatch watch;
        if (batch) {
            batched(folder.path(), count, bytes);
        } else if (!fsync_each(folder.path(), count, bytes)) {
            state.SkipWithError("cannot write the files");
            return;
        }
        // The renames themselves last only once the folder is synced, so this belongs inside the
        // timed part for both ways.
        platform::sync_folder(folder.path());
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        // The sample is the time per file, while the iteration time is that of the whole folder: 2
        // s for 1,000 files is recorded as 0.002.
        results.add(batch ? measure::durable_batched : measure::durable_fsync_each,
                    seconds / static_cast<double>(count));
    }
}

}  // namespace

// The benchmark bodies run after this function has returned and hold references to the settings
// and results, so both must outlive the run.
void register_durability_benchmarks(const BenchSettings& settings, Results& results)
{
    for (const bool batch : {false, true}) {
        add_sampled(batch ? measure::durable_batched : measure::durable_fsync_each, 3,
                    [&settings, &results, batch](benchmark::State& state) {
                        time_durability(state, results, settings, batch);
                    });
    }
}

}  // namespace quillfen::bench
