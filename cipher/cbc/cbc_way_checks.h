#pragma once
// The known answer each way of interleaved CBC encryption must give before
// its first file. A way is run once per process, for every stream count it
// can be given, each stream with its own key, IV and data, and held to
// OpenSSL's EVP AES-256-CBC on each stream alone; a way that differs
// anywhere is never used again and OpenSSL's EVP encrypts instead. The
// program keeps one for the whole process (way_checks.h).

#include "cipher/cbc/aes_cbc_interleaved.h"

#include <array>
#include <cstddef>
#include <optional>

namespace quillfen {

class CbcWayChecks {
public:
    // A test passes a fault that the way under check, and every encryption
    // made for the batches, carries (see CbcOutputFault).
    explicit CbcWayChecks(CbcOutputFault fault = nullptr) : fault_(fault) {}
    CbcOutputFault fault() const noexcept { return fault_; }

    // Runs the check the first time a way is asked about.
    bool passed(CbcInterleave way);
    // The way a group of this many streams (≥ 1) is encrypted by: for two
    // or more, the widest usable way if it gave its known answer; else, and
    // for one stream alone, OpenSSL's.
    CbcInterleave taken(std::size_t streams);

private:
    CbcOutputFault fault_;
    std::array<std::optional<bool>, all_cbc_interleaves.size()> passed_{};
};

}  // namespace quillfen
