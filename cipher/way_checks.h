#pragma once
// Which way derives keys and which way enciphers CBC streams, for both
// families in one object: each way is checked against its known answer on
// its first use, and the object says which way a number of pending keys or
// streams takes. The program keeps one for the whole process; a test makes
// its own, with faults laid on the ways, and hands it to a batch through
// FileBatchSeams.

#include "cipher/cbc/cbc_way_checks.h"
#include "cipher/kdf/key_ways.h"

#include <cstddef>

namespace quillfen {

struct WayChecks {
    KeyWayChecks keys;
    CbcWayChecks cbc;
};

// The checks of this process. A way's answer depends only on the processor
// and the code, neither of which changes while the program runs, so each way
// is checked once per process rather than once per batch or per key (a
// check of AVX-512's sixteen lanes costs about a millisecond); one object,
// made on first use and kept to the end, so that every batch, generate_key
// and the bench see the same answers.
WayChecks& process_way_checks();

// The way this process takes for this many pending keys (≥ 1), or for a
// group of this many CBC streams (≥ 1) to encrypt side by side.
KeyWay key_way_taken(std::size_t pending);
CbcInterleave cbc_way_taken(std::size_t streams);

}  // namespace quillfen
