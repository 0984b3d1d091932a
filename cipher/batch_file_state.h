#pragma once
// Internal to the batch (file_batch.h): one file's state on its way through
// a batch, the batch's files as its steps see them, and what a failure of a
// file shows.

#include "cipher/file_batch_seams.h"
#include "cipher/file_direction.h"
#include "cipher/file_format.h"
#include "cipher/secure_buffer.h"
#include "dialogs/dialogs.h"
#include "platform/files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace quillfen {

// The box a file ends with when it is not written.
struct FileFailure {
    FileOutcome outcome = FileOutcome::failed;  // exists or failed
    std::string text;
};

// The failure being handled (call inside a catch block) as the file's box:
// "File Exists" for a name taken, otherwise "Error" with a description that
// names the file.
FileFailure describe_failure(const FileDirection& direction, const std::filesystem::path& source,
                             const std::filesystem::path& output);
void show_failure(Dialogs& dialogs, const FileFailure& failure);

struct BatchFile {
    // In the order a file goes through them; failed and redo end its way.
    enum class Stage { prepared, keyed, written, durable, failed, redo };

    std::filesystem::path source_path;
    std::filesystem::path output_path;
    std::unique_ptr<platform::InputFile> source;
    std::unique_ptr<platform::OutputFile> output;
    std::array<std::uint8_t, format::salt_size> salt{};
    std::array<std::uint8_t, format::iv_size> iv{};
    SecureBuffer key;
    Stage stage = Stage::prepared;
    FileFailure failure;

    bool in_progress() const noexcept { return stage != Stage::failed && stage != Stage::redo; }
    // Closes the files; the temporary goes. Gives the failure to remove it
    // when it stays behind.
    std::optional<std::system_error> drop(Stage end);
    // Call inside a catch block: drops the file as failed and gives its box
    // (describe_failure), which also names the temporary when it stays
    // behind.
    FileFailure fail(const FileDirection& direction);
};

// The files of one batch being finished, in listing order.
class BatchWork {
public:
    BatchWork(const FileDirection& direction, Dialogs& dialogs, const FileBatchSeams& seams,
              std::span<const std::unique_ptr<BatchFile>> files)
        : direction_(direction), dialogs_(dialogs), seams_(seams), files_(files)
    {
    }

    const FileDirection& direction() const noexcept { return direction_; }
    Dialogs& dialogs() const noexcept { return dialogs_; }
    std::span<const std::unique_ptr<BatchFile>> files() const noexcept { return files_; }

    // Writes the bytes into the file's temporary, through the write seam.
    void write(BatchFile& file, std::span<const std::uint8_t> bytes) const;

    // Call inside a catch block for a failure of `file` on its way to
    // `next`. A full drive in a batch of several sends every file from the
    // first that has not reached `next` to be done again alone, as one at a
    // time would have met the full drive; any other failure is the file's.
    void late_failure(BatchFile& file, BatchFile::Stage next);

private:
    const FileDirection& direction_;
    Dialogs& dialogs_;
    const FileBatchSeams& seams_;
    std::span<const std::unique_ptr<BatchFile>> files_;
};

}  // namespace quillfen
