#pragma once
// Where tests and the fuzzing target step into a batch (file_batch.h): the
// one way in for anything that changes what a batch meets or derives. Each
// is left empty by the program.

#include "cipher/cbc/cbc_way_checks.h"
#include "cipher/kdf/key_ways.h"
#include "cipher/secure_buffer.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace quillfen {

struct FileBatchSeams {
    // Called with each file just before it is opened, made durable, and
    // published.
    std::function<void(const std::filesystem::path&)> before_open;
    std::function<void(const std::filesystem::path&)> before_durable;
    std::function<void(const std::filesystem::path&)> before_publish;
    // Derives a run of the batch's keys; derive_keys when empty.
    std::function<std::vector<SecureBuffer>(std::span<const KeyRequest>)> derive_keys;
    // Called before each write of `bytes` bytes into the temporary of the
    // output to be published at `output_path`; what it throws is that
    // write's failure, as if the drive had given it.
    std::function<void(const std::filesystem::path& output_path, std::size_t bytes)> before_write;
    // Which ways of interleaved CBC the batch may take; the program's own
    // checks when null.
    CbcWayChecks* cbc_way_checks = nullptr;
};

}  // namespace quillfen
