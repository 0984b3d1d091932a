// AES-256-CBC encryption of several streams side by side, in memory, against
// one stream through EVP: each stream as long as the one EVP enciphers, fed
// in chunks of 1 MiB as files are, every buffer starting at its own offset
// within a page. Each sample is the time per stream's worth of bytes, so the
// ratio to the EVP stream is the gain in aggregate throughput.

#include "bench/bench_support.h"
#include "bench/benchmarks.h"

#include "cipher/cbc/aes_cbc_interleaved.h"
#include "cipher/stream_chunk.h"

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quillfen::bench {
namespace {

// Fed as the batch feeds its streams.
constexpr std::size_t chunk = stream_chunk_size;
// Caps the buffers, since each stream of an interleaved run needs one of the full size.
constexpr std::uint64_t longest_stream = std::uint64_t{64} << 20;
constexpr int samples = 5;
constexpr std::size_t page = 4096;

// Stream i's bytes start (i * 528) mod 4096 bytes into a page.
struct StaggeredBuffers {
    // Two spare pages are enough: reaching the next page boundary takes at most 4095 bytes and the
    // stagger at most another 4095. Stream 1 starts 528 bytes into a page; stream 8 wraps round,
    // 4224 mod 4096 being 128.
    StaggeredBuffers(std::size_t streams, std::size_t size)
    {
        for (std::size_t i = 0; i < streams; ++i) {
            storage.emplace_back(size + 2 * page, static_cast<std::uint8_t>(i + 1));
            auto* base = storage.back().data();
            const auto address = reinterpret_cast<std::uintptr_t>(base);
            // The outer remainder turns a full page into 0 when the buffer is already aligned.
            const std::size_t to_page = (page - address % page) % page;
            views.push_back(std::span(base + to_page + (i * 528) % page, size));
        }
    }
    std::vector<std::vector<std::uint8_t>> storage;
    // These point into the heap blocks of storage. The blocks stay put when storage grows, because
    // its vectors are moved, but the views are valid only as long as storage is.
    std::vector<std::span<std::uint8_t>> views;
};

const std::uint8_t key[32] = {1, 2, 3};
const std::uint8_t iv[16] = {4, 5, 6};

// The baseline: one stream enciphered in place, chunk by chunk, so each iteration works on the
// output of the one before.
void time_evp_stream(benchmark::State& state, Results& results, std::size_t size)
{
    StaggeredBuffers buffers(1, size);
    struct Free {
        void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
    };
    const std::unique_ptr<EVP_CIPHER_CTX, Free> context(EVP_CIPHER_CTX_new());
    for (auto _ : state) {
        const Stopwatch watch;
        // Key setup is inside the timed part, as building the cipher is in time_interleaved, so
        // both sides pay for it.
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv);
        // Without padding, output is exactly as long as input and no final call is needed. This
        // relies on size being a multiple of the 16-byte block.
        EVP_CIPHER_CTX_set_padding(context.get(), 0);
        for (std::size_t done = 0; done < size; done += chunk) {
            std::uint8_t* bytes = buffers.views[0].data() + done;
            int written = 0;
            EVP_EncryptUpdate(context.get(), bytes, &written, bytes,
                              static_cast<int>(std::min(chunk, size - done)));
        }
        const double seconds = watch.seconds();
        benchmark::DoNotOptimize(buffers.views[0].data());
        state.SetIterationTime(seconds);
        results.add(measure::evp_encrypt_stream, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Runs as many streams as the chosen way handles at once, so that its full width is measured.
void time_interleaved(benchmark::State& state, Results& results, std::string_view measure,
                      CbcInterleave way, std::size_t size)
{
    const std::size_t streams = cbc_interleave_width(way);
    StaggeredBuffers buffers(streams, size);
    // Sized once before starts is filled, so the keys do not move while starts is in use.
    std::vector<std::array<std::uint8_t, 32>> keys(streams);
    std::vector<CbcStreamStart> starts;
    for (std::size_t i = 0; i < streams; ++i) {
        keys[i].fill(static_cast<std::uint8_t>(i));
        starts.push_back({keys[i], iv});
    }
    for (auto _ : state) {
        const Stopwatch watch;
        InterleavedCbcEncryption cipher(starts, way);
        // All streams have the same length and advance together, so one offset serves them all.
        // Building the span lists is part of the measured time.
        for (std::size_t done = 0; done < size; done += chunk) {
            std::vector<std::span<const std::uint8_t>> in;
            std::vector<std::span<std::uint8_t>> out;
            for (const auto& view : buffers.views) {
                out.push_back(view.subspan(done, std::min(chunk, size - done)));
                // Input and output are the same bytes, matching the in-place work of the EVP
                // baseline.
                in.push_back(out.back());
            }
            cipher.encrypt(in, out);
        }
        const double seconds = watch.seconds();
        benchmark::DoNotOptimize(buffers.views[0].data());
        state.SetIterationTime(seconds);
        // Divided by the number of streams to compare with one EVP stream: 8 streams in 0.4 s
        // count as 0.05 s each. The iteration time above stays that of the whole run, which is why
        // the byte count below multiplies by streams.
        results.add(measure, seconds / static_cast<double>(streams));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size * streams));
}

template <typename Body>
void add(std::string_view name, Body body)
{
    add_sampled(name, samples, body);
}

}  // namespace

void register_cbc_interleave_benchmarks(const BenchSettings& settings, Results& results)
{
    // Both sides get this same length, cut down to whole 16-byte blocks because neither run pads.
    // The default large file of 512 MiB is capped to 64 MiB here.
    const std::size_t size =
        static_cast<std::size_t>(std::min(settings.large_file_bytes, longest_stream)) / 16 * 16;
    add(measure::evp_encrypt_stream,
        [&results, size](benchmark::State& state) { time_evp_stream(state, results, size); });
    const std::pair<CbcInterleave, std::string_view> ways[] = {
        {CbcInterleave::aes_ni, measure::interleaved_aes_ni},
        {CbcInterleave::vaes, measure::interleaved_vaes},
    };
    for (const auto& [way, measure] : ways) {
        // A way that is not usable is not registered, so it adds no samples to results.
        if (cbc_interleave_usable(way)) {
            // The body runs after this function has returned and ways is gone, so way, measure and
            // size are copied. results is held by reference and must outlive the benchmark run.
            add(measure, [&results, measure, way, size](benchmark::State& state) {
                time_interleaved(state, results, measure, way, size);
            });
        }
    }
}

}  // namespace quillfen::bench
