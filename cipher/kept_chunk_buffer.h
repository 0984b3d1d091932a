#pragma once
// The memory a run's chunks pass through, kept from batch to batch and file
// to file: mapping, faulting in, locking and unmapping it afresh for every
// batch (every file, decrypting) cost a tenth of a run of files of a few MiB.

#include "cipher/secret_memory.h"
#include "cipher/secure_buffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillfen {

class KeptChunkBuffer {
public:
    // `size` bytes of the buffer, lent until the lease ends, when they are
    // wiped. They are not promised to be zero: a caller reads into them
    // before it uses them.
    class Lease {
    public:
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { wipe_memory(bytes_.data(), bytes_.size()); }

        std::span<std::uint8_t> span() const noexcept { return bytes_; }
        std::uint8_t* data() const noexcept { return bytes_.data(); }

    private:
        friend class KeptChunkBuffer;
        explicit Lease(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
        std::span<std::uint8_t> bytes_;
    };

    // One lease at a time. The buffer grows to the largest size asked and
    // never shrinks, so a run's memory is that of its largest batch,
    // whatever the number of files. It grows to that size and no more: its
    // release wipes all of it, faulting in pages never used.
    Lease lease(std::size_t size)
    {
        if (size > buffer_.size()) {
            buffer_ = SecureBuffer();
            buffer_ = SecureBuffer((size + granule - 1) / granule * granule, SecretKind::chunk);
        }
        return Lease(buffer_.span().first(size));
    }

private:
    // Sizes a little apart share one buffer.
    static constexpr std::size_t granule = std::size_t{64} << 10;
    SecureBuffer buffer_;
};

}  // namespace quillfen
