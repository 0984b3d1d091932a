// Folders through batches against the same files one at a time: a folder of
// small files, where key derivation and syncing dominate, and a folder of
// photos, where the cipher does. One at a time is encrypt_file or
// decrypt_file called per file in listing order, each file finished before
// the next is opened: the way folders went before batches. Each sample
// times both on the same files, in alternating order, and their ratio is a
// sample of its own.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"
#include "bench/fixture_folder.h"

#include "folders/folder_operation.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

bool one_at_a_time(FileOperation operation, const fs::path& input, const fs::path& output)
{
    testing::ScriptedDialogs dialogs;
    for (const auto& entry : fs::directory_iterator(input)) {
        if (operation(entry.path(), password, output, dialogs) != FileOutcome::written) {
            return false;
        }
    }
    platform::sync_folder(output);
    return true;
}

bool batched(const FolderOperation& operation, const fs::path& input, const fs::path& output)
{
    testing::ScriptedDialogs dialogs({input, output});
    const RunCounts counts = run_folder_operation(operation, password, dialogs);
    return counts.all_done();
}

struct BatchMeasures {
    std::string_view batched;
    std::string_view one_at_a_time;
    std::string_view ratio;
};

void time_batches(benchmark::State& state, Results& results, const BatchMeasures& measures,
                  FixtureFolder& files, bool decrypting)
{
    const fs::path input = decrypting ? files.encrypted() : files.plain();
    const auto per_file = static_cast<double>(files.count());
    // Alternating which goes first keeps a drifting machine from favouring one.
    static int samples_taken = 0;
    const bool alone_first = samples_taken++ % 2 == 0;
    for (auto _ : state) {
        double alone_seconds = 0;
        double batch_seconds = 0;
        bool ok = true;
        for (int turn = 0; turn < 2; ++turn) {
            const bool alone = (turn == 0) == alone_first;
            const testing::TempFolder output(files.folder(), "out");
            flush_file_systems();
            const Stopwatch watch;
            ok = ok && (alone ? one_at_a_time(decrypting ? &decrypt_file : &encrypt_file, input,
                                              output.path())
                              : batched(decrypting ? folder_decryption : folder_encryption, input,
                                        output.path()));
            (alone ? alone_seconds : batch_seconds) = watch.seconds();
        }
        state.SetIterationTime(batch_seconds);
        if (!ok) {
            state.SkipWithError("a file was not written");
            return;
        }
        results.add(measures.batched, batch_seconds / per_file);
        results.add(measures.one_at_a_time, alone_seconds / per_file);
        results.add(measures.ratio, batch_seconds / alone_seconds);
        state.counters["over_one_at_a_time"] = batch_seconds / alone_seconds;
    }
}

}  // namespace

void register_batch_benchmarks(const BenchSettings& settings, Results& results)
{
    const auto small = std::make_shared<FixtureFolder>(
        settings.disk_folder, "small", settings.small_file_count, settings.small_file_bytes);
    const auto photos = std::make_shared<FixtureFolder>(
        settings.disk_folder, "photos", settings.photo_file_count, settings.photo_file_bytes);
    struct Case {
        std::shared_ptr<FixtureFolder> files;
        bool decrypting;
        BatchMeasures measures;
    };
    using namespace measure;
    const Case cases[] = {
        {small, false, {batch_small_encrypt, alone_small_encrypt, batch_small_encrypt_ratio}},
        {small, true, {batch_small_decrypt, alone_small_decrypt, batch_small_decrypt_ratio}},
        {photos, false, {batch_photos_encrypt, alone_photos_encrypt, batch_photos_encrypt_ratio}},
        {photos, true, {batch_photos_decrypt, alone_photos_decrypt, batch_photos_decrypt_ratio}},
    };
    for (const Case& one : cases) {
        add_sampled(one.measures.batched, 3, [&results, one](benchmark::State& state) {
            time_batches(state, results, one.measures, *one.files, one.decrypting);
        });
    }
}

}  // namespace quillfen::bench
