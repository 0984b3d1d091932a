#pragma once
// Internal to the batch (file_batch.h): its enciphering step, the files'
// contents streamed in chunks from their sources into their temporaries.

#include "cipher/batch_file_state.h"
#include "cipher/kept_chunk_buffer.h"

namespace quillfen {

class CbcWayChecks;

// Enciphers every keyed file of the batch into its temporary: those that
// are encrypted side by side in interleaved CBC streams, by the way that
// `checks` lets them take, those that are decrypted one after another. Each
// ends written, failed or redo. The chunks pass through `chunks`, kept for
// the run.
void encipher_files(BatchWork& work, CbcWayChecks& checks, KeptChunkBuffer& chunks);

}  // namespace quillfen
