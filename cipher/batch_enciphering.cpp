// The enciphering step of a batch (batch_enciphering.h): encryption in
// interleaved CBC streams, decryption one file after another.

#include "cipher/batch_enciphering.h"

#include "cipher/cbc/aes_cbc.h"
#include "cipher/cbc/aes_cbc_interleaved.h"
#include "cipher/cbc/cbc_way_checks.h"
#include "cipher/cipher_error.h"
#include "cipher/cipher_texts.h"
#include "cipher/padding.h"
#include "cipher/stream_chunk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quillfen {
namespace {

using Stage = BatchFile::Stage;

static_assert(stream_chunk_size % format::block_size == 0);

// The chunk for a file of this size: a whole chunk for large files; for small
// ones just enough that the first read already meets the end, so a folder of
// photos does not zero and wipe a megabyte per file.
std::size_t chunk_for(std::uint64_t size)
{
    const std::uint64_t past_end = (size / format::block_size + 1) * format::block_size;
    return static_cast<std::size_t>(std::min<std::uint64_t>(stream_chunk_size, past_end));
}

// Reads the next chunk into `buffer` (chunk_length and a block of room for
// the padding) and pads it at the end of the file; returns its length and
// whether it is the last.
std::pair<std::size_t, bool> next_plain_chunk(platform::InputFile& source,
                                              std::span<std::uint8_t> buffer,
                                              std::size_t chunk_length)
{
    const std::size_t content = source.read_full(buffer.first(chunk_length));
    if (content < chunk_length) {
        source.check_unchanged();
        return {content + write_padding(content, buffer.subspan(content)), true};
    }
    return {content, false};
}

void write_header(BatchFile& file, const BatchWork& work)
{
    work.write(file, file.salt);
    work.write(file, file.iv);
}

void encrypt_alone(BatchFile& file, BatchWork& work, KeptChunkBuffer& chunks)
{
    try {
        write_header(file, work);
        AesCbc cipher(AesCbc::Direction::encrypt, file.key.span(), file.iv);
        // One buffer, enciphered in place; a block of room for the padding.
        const std::size_t chunk_length = chunk_for(file.source->size());
        const KeptChunkBuffer::Lease buffer = chunks.lease(chunk_length + format::block_size);
        for (;;) {
            const auto [length, last] = next_plain_chunk(*file.source, buffer.span(), chunk_length);
            const auto chunk = buffer.span().first(length);
            cipher.update(chunk, chunk);
            work.write(file, chunk);
            if (last) {
                break;
            }
            work.dialogs().breathe_if_due();
        }
        file.stage = Stage::written;
    } catch (...) {
        work.late_failure(file, Stage::written);
    }
}

// Where a stream's buffer starts within the group's one allocation: each on
// a page of its own, moved on by a few cache lines more than the one before,
// so that no two streams' loads and stores share an offset within a page.
constexpr std::size_t page = 4096;
constexpr std::size_t stagger = 7 * 64;

std::size_t round_up(std::size_t value, std::size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

void encrypt_interleaved(std::span<BatchFile* const> group, BatchWork& work,
                         KeptChunkBuffer& chunks, CbcInterleave way, CbcOutputFault fault)
{
    const std::size_t count = group.size();
    std::vector<std::size_t> chunk_lengths(count);
    std::vector<std::size_t> offsets(count);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        chunk_lengths[i] = chunk_for(group[i]->source->size());
        offsets[i] = round_up(total, page) + (i * stagger) % page;
        total = offsets[i] + chunk_lengths[i] + format::block_size;
    }
    const KeptChunkBuffer::Lease buffer = chunks.lease(total);

    std::vector<CbcStreamStart> starts;
    for (BatchFile* file : group) {
        starts.push_back({file->key.span(), file->iv});
    }
    InterleavedCbcEncryption cipher(starts, way, fault);
    for (BatchFile* file : group) {
        try {
            write_header(*file, work);
        } catch (...) {
            work.late_failure(*file, Stage::written);
        }
    }

    std::vector<std::span<const std::uint8_t>> in(count);
    std::vector<std::span<std::uint8_t>> out(count);
    std::vector<char> last(count, 0);
    const auto active = [&](std::size_t i) { return group[i]->stage == Stage::keyed; };
    for (bool first_round = true;
         std::any_of(group.begin(), group.end(),
                     [](const BatchFile* file) { return file->stage == Stage::keyed; });
         first_round = false) {
        if (!first_round) {
            work.dialogs().breathe_if_due();
        }
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = {};
            if (!active(i)) {
                continue;
            }
            try {
                const auto room =
                    buffer.span().subspan(offsets[i], chunk_lengths[i] + format::block_size);
                const auto [length, is_last] =
                    next_plain_chunk(*group[i]->source, room, chunk_lengths[i]);
                last[i] = is_last;
                out[i] = room.first(length);
            } catch (...) {
                work.late_failure(*group[i], Stage::written);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            // A stream that has ended, or a file that went meanwhile, takes
            // no more blocks.
            if (!active(i)) {
                out[i] = {};
            }
            in[i] = out[i];
        }
        cipher.encrypt(in, out);
        for (std::size_t i = 0; i < count; ++i) {
            if (!active(i)) {
                continue;
            }
            try {
                work.write(*group[i], out[i]);
                if (last[i]) {
                    group[i]->stage = Stage::written;
                }
            } catch (...) {
                work.late_failure(*group[i], Stage::written);
            }
        }
    }
}

void decrypt_alone(BatchFile& file, BatchWork& work, KeptChunkBuffer& chunks)
{
    try {
        platform::InputFile& source = *file.source;
        AesCbc cipher(AesCbc::Direction::decrypt, file.key.span(), file.iv);
        // The last block holds the padding, so the final 16 deciphered bytes
        // are held back at the front of the buffer until the file is known
        // to end.
        const std::size_t chunk_length = chunk_for(source.size() - format::header_size);
        const KeptChunkBuffer::Lease buffer = chunks.lease(format::block_size + chunk_length);
        std::size_t held = 0;
        for (;;) {
            const std::size_t read = source.read_full(buffer.span().subspan(held, chunk_length));
            const auto fresh = buffer.span().subspan(held, read);
            cipher.update(fresh, fresh);
            const std::size_t available = held + read;
            if (read < chunk_length) {
                // A file changed meanwhile is reported as that, not as damaged.
                source.check_unchanged();
                const auto content = unpadded_length(buffer.span().first(available));
                if (!content) {
                    throw CipherError(std::string(cipher_texts::bad_padding));
                }
                work.write(file, buffer.span().first(*content));
                break;
            }
            work.write(file, buffer.span().first(available - format::block_size));
            std::memmove(buffer.data(), buffer.data() + available - format::block_size,
                         format::block_size);
            held = format::block_size;
            work.dialogs().breathe_if_due();
        }
        file.stage = Stage::written;
    } catch (...) {
        work.late_failure(file, Stage::written);
    }
}

}  // namespace

void encipher_files(BatchWork& work, CbcWayChecks& checks, KeptChunkBuffer& chunks)
{
    std::vector<BatchFile*> keyed;
    for (const auto& file : work.files()) {
        if (file->stage == Stage::keyed) {
            keyed.push_back(file.get());
        }
    }
    if (!work.direction().encrypts) {
        // Decryption is already parallel within a file.
        for (BatchFile* file : keyed) {
            if (file->stage == Stage::keyed) {
                if (file != keyed.front()) {
                    work.dialogs().breathe_if_due();
                }
                decrypt_alone(*file, work, chunks);
            }
        }
        return;
    }
    // As few groups as the width allows, of sizes as even as can be: a group
    // takes as long as its longest stream, however many streams it has.
    // A way is checked before its first file; one that fails leaves its
    // streams to OpenSSL.
    const CbcInterleave way = checks.taken(keyed.size());
    const std::size_t width = cbc_interleave_width(way);
    const std::size_t groups = (keyed.size() + width - 1) / width;
    for (std::size_t g = 0, first = 0; g < groups; ++g) {
        if (g != 0) {
            work.dialogs().breathe_if_due();
        }
        const std::size_t size = (keyed.size() - first) / (groups - g) +
                                 ((keyed.size() - first) % (groups - g) != 0 ? 1 : 0);
        std::vector<BatchFile*> group;
        for (std::size_t i = first; i < first + size; ++i) {
            // Files sent to be done alone meanwhile are left out.
            if (keyed[i]->stage == Stage::keyed) {
                group.push_back(keyed[i]);
            }
        }
        first += size;
        if (group.size() == 1) {
            // One stream: OpenSSL's own CBC is as fast.
            encrypt_alone(*group.front(), work, chunks);
        } else if (!group.empty()) {
            try {
                encrypt_interleaved(group, work, chunks, way, checks.fault());
            } catch (...) {
                // The streams could not be set up: no file of the group is
                // written.
                for (BatchFile* file : group) {
                    if (file->stage == Stage::keyed) {
                        work.late_failure(*file, Stage::written);
                    }
                }
            }
        }
    }
}

}  // namespace quillfen
