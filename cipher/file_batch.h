#pragma once
// Several files, of one folder or several, encrypted or decrypted together,
// so that their keys are derived side by side, their CBC chains interleaved
// and their syncs overlapped, while every box, text, count and file is what
// handling them one after another would give.
//
// Files are added in walk order. Each is opened, its output name tested,
// its temporary created and its salt and IV drawn (or read) as it is added;
// the first that ends there (it cannot be opened, its output exists, ...)
// finishes the files before it and then shows its own box. A full batch, or
// finish(), derives the keys, enciphers, makes the temporaries durable and
// publishes in the order added, each late failure reported in its place. A
// file whose output would be that of one already added (the same name in
// another folder) first finishes the files before it, so that it meets that
// output as it would one at a time. When the drive fills up in a batch of
// several, the files not yet finished are done again one at a time, so the
// same files are written as one at a time.

#include "cipher/cbc_way_checks.h"
#include "cipher/file_cipher.h"
#include "cipher/key_batch.h"
#include "cipher/secure_buffer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// Where tests and the fuzzing target step into a batch.
struct FileBatchSeams {
    // Called with each file just before it is opened, made durable, and
    // published.
    std::function<void(const std::filesystem::path&)> before_open;
    std::function<void(const std::filesystem::path&)> before_durable;
    std::function<void(const std::filesystem::path&)> before_publish;
    // Derives a run of the batch's keys; derive_keys when empty.
    std::function<std::vector<SecureBuffer>(std::span<const KeyRequest>)> derive_keys;
    // Which ways of interleaved CBC the batch may take; the program's own
    // checks when null.
    CbcWayChecks* cbc_way_checks = nullptr;
};

// The most files a batch holds: the width of the widest way of deriving keys
// that this processor has, at most 16.
std::size_t file_batch_width() noexcept;

struct BatchFile;

class FileBatch {
public:
    // Told each file's outcome, in listing order, once its boxes are shown.
    using Report = std::function<void(const std::filesystem::path& file, FileOutcome outcome)>;

    FileBatch(const FileDirection& direction, std::string_view password,
              std::filesystem::path output_folder, Dialogs& dialogs, Report report,
              FileBatchSeams seams = {}, std::size_t width = file_batch_width());
    // Files not finished are dropped, their temporaries removed.
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    void add(const std::filesystem::path& file);
    // Finishes the files added so far; the batch can then take more.
    void finish();
    // True when files have been added that are not finished yet.
    bool has_pending() const noexcept { return !pending_.empty(); }

private:
    bool output_of_pending(const std::filesystem::path& path) const;
    void finish(std::vector<std::unique_ptr<BatchFile>>& files);
    void derive_keys(std::span<const std::unique_ptr<BatchFile>> files);
    void make_durable(std::span<const std::unique_ptr<BatchFile>> files);
    void publish(std::span<const std::unique_ptr<BatchFile>> files);
    void redo_alone(const std::filesystem::path& file);

    const FileDirection& direction_;
    std::string_view password_;
    std::filesystem::path output_folder_;
    Dialogs& dialogs_;
    Report report_;
    FileBatchSeams seams_;
    std::size_t width_;
    std::vector<std::unique_ptr<BatchFile>> pending_;
};

}  // namespace quillfen
