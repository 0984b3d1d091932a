// One large file through encrypt_file and decrypt_file: on a tmpfs against
// AES-256-CBC on the same bytes in memory, and on the real disk against the
// disk's own write-and-sync speed (dd conv=fsync) for the same size.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"

#include "cipher/file_cipher.h"
#include "cipher/stream_chunk.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

// Each sample is one repetition, so that with random interleaving the
// samples of one measure are spread over the run like those it is compared to.
constexpr int samples = 3;
constexpr const char* source_name = "large.bin";
// encrypt_file is given only an output folder and picks the file name itself, so this must match
// the name it gives to source_name.
constexpr const char* encrypted_name = "large.bin.enc";

// The large source and its encrypted form, made on first use.
class LargeFiles {
public:
    LargeFiles(fs::path base, std::uint64_t size) : base_(std::move(base)), size_(size) {}

    // The first call writes the source and encrypts it, which takes long for a large file. The
    // timing functions therefore call it before they start their watch.
    const fs::path& folder()
    {
        if (!folder_) {
            folder_.emplace(base_, "quillfen-bench-large");
            const fs::path source = folder_->path() / source_name;
            write_fixture_file(source, size_, 1);
            testing::ScriptedDialogs dialogs;
            if (encrypt_file(source, password, folder_->path(), dialogs) != FileOutcome::written) {
                throw std::runtime_error("cannot encrypt the large file: " +
                                         dialogs.boxes.at(0).text);
            }
            // Both new files are flushed here, so that their writeback does not run into the first
            // measurement.
            flush_file_systems();
        }
        return folder_->path();
    }
    // This and encrypted() go through folder(), so neither path is handed out before its file
    // exists.
    fs::path source() { return folder() / source_name; }
    fs::path encrypted() { return folder() / encrypted_name; }
    std::uint64_t size() const { return size_; }

private:
    fs::path base_;
    std::uint64_t size_;
    std::optional<testing::TempFolder> folder_;
};

// The operation and from_encrypted must agree: decrypt_file needs the encrypted file as its input,
// and encrypt_file the source.
void time_file_operation(benchmark::State& state, Results& results, std::string_view measure,
                         LargeFiles& files, FileOperation operation, bool from_encrypted)
{
    // Taken before the loop, so that making the files on first use is not timed.
    const fs::path input = from_encrypted ? files.encrypted() : files.source();
    for (auto _ : state) {
        // A new folder for each iteration keeps the output name free, and placing it beside the
        // input keeps both on one file system.
        const testing::TempFolder output(files.folder(), "out");
        testing::ScriptedDialogs dialogs;
        flush_file_systems();
        const Stopwatch watch;
        const FileOutcome outcome = operation(input, password, output.path(), dialogs);
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        if (outcome != FileOutcome::written) {
            // The first message box usually tells why the operation failed. When none was shown, a
            // fixed text stands in, since there is no box to read.
            state.SkipWithError(dialogs.boxes.empty() ? "not written"
                                                      : dialogs.boxes[0].text.c_str());
            return;
        }
        results.add(measure, seconds);
    }
    // Decryption is also counted by the size of the source, not of the encrypted file, so the
    // rates of both directions share one base.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}

// Lets unique_ptr free the context on every way out of the function.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};

// AES-256-CBC over the source's bytes, already in memory, in place.
void time_in_memory_cipher(benchmark::State& state, Results& results, std::string_view measure,
                           LargeFiles& files, bool encrypt)
{
    // The whole file is held in memory and read once, before the loop, so no sample includes
    // input. Each iteration transforms what the one before left in the buffer, which is harmless
    // because only the time is used.
    std::vector<unsigned char> bytes(files.size());
    std::ifstream(files.source(), std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const unsigned char key[32] = {1, 2, 3};
    const unsigned char iv[16] = {4, 5, 6};
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    // A power of two below the largest int, and a multiple of the 16-byte block, so only the last
    // piece can need rounding.
    constexpr std::size_t piece = std::size_t{1} << 30;  // EVP takes int lengths
    for (auto _ : state) {
        const Stopwatch watch;
        // Starting afresh in each iteration resets the chaining to the same IV. The small cost of
        // the key setup is part of the sample.
        EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
        // With padding on, decryption would hold back the last block for a final call, and the
        // output would no longer line up with the input in place. With it off, arbitrary bytes can
        // also be decrypted, and the buffer does start as the plain source.
        EVP_CIPHER_CTX_set_padding(context.get(), 0);
        for (std::size_t done = 0; done < bytes.size(); done += piece) {
            // Rounded down to whole blocks, so up to 15 bytes at the end are left out: a last
            // piece of 100 bytes is passed as 96. No partial block then remains for a final call.
            const int length = static_cast<int>(std::min(piece, bytes.size() - done) / 16 * 16);
            int written = 0;
            // Input and output are the same address, which EVP allows; a partial overlap is not
            // allowed.
            EVP_CipherUpdate(context.get(), bytes.data() + done, &written, bytes.data() + done,
                             length);
        }
        const double seconds = watch.seconds();
        benchmark::DoNotOptimize(bytes.data());
        state.SetIterationTime(seconds);
        results.add(measure, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}

// What encrypt_file does to the bytes besides enciphering them: read in
// chunks of the same size, written to a temporary file, synced, published.
void time_input_output(benchmark::State& state, Results& results, LargeFiles& files)
{
    constexpr std::size_t chunk = stream_chunk_size;
    std::vector<std::uint8_t> buffer(chunk);
    for (auto _ : state) {
        const testing::TempFolder output(files.folder(), "io");
        flush_file_systems();
        const Stopwatch watch;
        platform::InputFile input(files.source());
        platform::OutputFile copy(output.path() / source_name);
        // Starting at a full chunk only lets the loop begin, and the first short read ends it. A
        // file of two and a half chunks takes three reads; one of exactly two chunks also takes
        // three, the last giving 0 bytes.
        for (std::size_t read = chunk; read == chunk;) {
            read = input.read_full(buffer);
            // Only the bytes just read are written, because after a short read the rest of the
            // buffer still holds the previous chunk.
            copy.write_all(std::span(buffer).first(read));
        }
        // Publishing is inside the timed part because encrypt_file has to do it as well.
        copy.publish();
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        results.add(measure::tmpfs_input_output, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}

void time_dd(benchmark::State& state, Results& results, LargeFiles& files)
{
    // Rounds the size up to whole MiB, the block size given to dd: 1,048,577 bytes become 2
    // blocks. dd therefore writes at least as much as the file holds, and less than 1 MiB more.
    const std::string count = std::to_string((files.size() + (1 << 20) - 1) >> 20);
    for (auto _ : state) {
        const testing::TempFolder output(files.folder(), "dd");
        flush_file_systems();
        const Stopwatch watch;
        // conv=fsync makes dd sync its output before it exits, so the wait for the disk is in the
        // time, as is the start of the process. Reading from /dev/zero needs no disk access.
        const int status =
            run_program({"dd", "if=/dev/zero", "of=" + (output.path() / "dd.out").string(), "bs=1M",
                         "count=" + count, "conv=fsync", "status=none"});
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        if (status != 0) {
            state.SkipWithError("dd failed");
            return;
        }
        results.add(measure::disk_dd, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}

template <typename Body>
void add(std::string_view name, Body body)
{
    // Every measure here takes the same number of samples, so that none of those compared rests on
    // fewer than another.
    add_sampled(name, samples, body);
}

}  // namespace

void register_large_file_benchmarks(const BenchSettings& settings, Results& results)
{
    if (!settings.ram_folder.empty()) {
        // The five tmpfs bodies share this one object, so the source is written and encrypted only
        // once, by whichever body runs first.
        const auto ram =
            std::make_shared<LargeFiles>(settings.ram_folder, settings.large_file_bytes);
        add(measure::evp_encrypt, [&results, ram](benchmark::State& state) {
            time_in_memory_cipher(state, results, measure::evp_encrypt, *ram, true);
        });
        add(measure::tmpfs_encrypt, [&results, ram](benchmark::State& state) {
            time_file_operation(state, results, measure::tmpfs_encrypt, *ram, &encrypt_file, false);
        });
        // Decrypts the bytes of the source, not of the encrypted file, so it handles the same
        // amount as the encryption above.
        add(measure::evp_decrypt, [&results, ram](benchmark::State& state) {
            time_in_memory_cipher(state, results, measure::evp_decrypt, *ram, false);
        });
        add(measure::tmpfs_decrypt, [&results, ram](benchmark::State& state) {
            time_file_operation(state, results, measure::tmpfs_decrypt, *ram, &decrypt_file, true);
        });
        add(measure::tmpfs_input_output,
            [&results, ram](benchmark::State& state) { time_input_output(state, results, *ram); });
    }
    // A separate set of files on the real disk. Creating the object writes nothing yet, so
    // measures that are registered but not run cost no disk space.
    const auto disk = std::make_shared<LargeFiles>(settings.disk_folder, settings.large_file_bytes);
    add(measure::disk_dd,
        [&results, disk](benchmark::State& state) { time_dd(state, results, *disk); });
    add(measure::disk_encrypt, [&results, disk](benchmark::State& state) {
        time_file_operation(state, results, measure::disk_encrypt, *disk, &encrypt_file, false);
    });
    add(measure::disk_decrypt, [&results, disk](benchmark::State& state) {
        time_file_operation(state, results, measure::disk_decrypt, *disk, &decrypt_file, true);
    });
}

}  // namespace quillfen::bench
