#pragma once
// Where tests and the fuzzing target step into a batch (file_batch.h): the
// one way in for anything that changes what a batch meets or derives. Each
// is left empty by the program.

#include "cipher/key_derivation.h"
#include "cipher/secure_buffer.h"
#include "cipher/way_checks.h"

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
    // Derives a run of the batch's keys in place of the batch's own
    // derivation, for a test that acts while keys are derived or a fuzzer
    // that wants them cheap; which ways derive is way_checks' business.
    std::function<std::vector<SecureBuffer>(std::span<const KeyRequest>)> derive_keys;
    // Called before each write of `bytes` bytes into the temporary of the
    // output to be published at `output_path`; what it throws is that
    // write's failure, as if the drive had given it.
    std::function<void(const std::filesystem::path& output_path, std::size_t bytes)> before_write;
    // Which key and CBC ways the batch may take, both families checked and
    // chosen by one object; the process's own when null.
    WayChecks* way_checks = nullptr;
};

// The checks a batch with these seams takes its ways from.
inline WayChecks& way_checks_of(const FileBatchSeams& seams)
{
    return seams.way_checks != nullptr ? *seams.way_checks : process_way_checks();
}

}  // namespace quillfen
