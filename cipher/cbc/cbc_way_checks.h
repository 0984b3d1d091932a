#pragma once
// The known answer each way of interleaved CBC encryption must give before
// its first file. A way is run once per process, for every stream count it
// can be given, each stream with its own key, IV and data, and held to
// OpenSSL's EVP AES-256-CBC on each stream alone; a way that differs
// anywhere is never used again and OpenSSL's EVP encrypts instead.

#include "cipher/cbc/aes_cbc_interleaved.h"

#include <array>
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
    // The widest usable way if it gave its known answer, else OpenSSL's.
    CbcInterleave way_for_batches();

private:
    CbcOutputFault fault_;
    std::array<std::optional<bool>, 3> passed_{};
};

// The checks the batches of the whole program share: each way checked once.
CbcWayChecks& program_cbc_way_checks();

}  // namespace quillfen
