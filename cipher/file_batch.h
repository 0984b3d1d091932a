#pragma once
// The road every folder run takes: files encrypted or decrypted several at a
// time, their keys derived side by side, their CBC chains interleaved and
// their syncs overlapped, while every box, text, count and file is what
// handling them one after another would give. Everything is written,
// published and removed relative to the output folder's handle, opened once.

#include "cipher/file_batch_seams.h"
#include "cipher/file_direction.h"
#include "cipher/kdf/key_ways.h"
#include "cipher/kept_chunk_buffer.h"
#include "cipher/secure_buffer.h"
#include "dialogs/dialogs.h"
#include "platform/files.h"
#include "platform/folder_listing.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillfen {

// The most files any batch holds: as many as the widest way derives keys for.
inline constexpr std::size_t largest_file_batch = widest_key_way_width;

// The most files a batch holds on this processor: the width of the widest
// way of deriving keys that it has.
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

    // Files are added in walk order. Each is opened, its output name
    // tested, its temporary created and its salt and IV drawn (or read) as
    // it is added; the first that ends there (it cannot be opened, its
    // output exists, ...) finishes the files before it, then shows its box.
    // One whose output would be that of a file already added (the same
    // name in another folder) first finishes the files before it, so that
    // it meets that output as it would one at a time. A full batch is
    // finished at once.
    //
    // The file at this path, opened by path.
    void add(const std::filesystem::path& file);
    // The file `name` of the open `folder`, opened relative to it; read
    // through a link only when `through_link` (folder_listing.h).
    void add(const platform::FolderHandle& folder, const std::filesystem::path& name,
             bool through_link);
    // Finishes the files added so far: derives the keys, enciphers, makes
    // the temporaries durable and publishes in the order added, each late
    // failure reported in its place. When the drive fills up in a batch of
    // several, the files not yet finished are done again one at a time, so
    // the same files are written as one at a time. The batch can then take
    // more.
    void finish();
    // True when files have been added that are not finished yet.
    bool has_pending() const noexcept { return !pending_.empty(); }

    // The output folder, as opened when the batch was made.
    const platform::FolderHandle& output_folder() const noexcept { return *output_folder_; }
    // Makes the names published so far durable (platform::sync_folder).
    void sync_output_folder() noexcept;

    // Told of each temporary that stays behind when files are dropped
    // without their boxes: the batch destroyed with files pending, or left
    // by an exception. Whoever shows the box that ends the run names them.
    void report_left_behind(std::function<void(const std::system_error&)> report)
    {
        left_behind_ = std::move(report);
    }

private:
    FileBatch(const FileDirection& direction, std::string_view password,
              std::shared_ptr<const platform::FolderHandle> output_folder, Dialogs& dialogs,
              Report report, FileBatchSeams seams, std::size_t width);

    void add_file(const std::filesystem::path& path,
                  const std::function<std::unique_ptr<platform::InputFile>()>& open);
    bool output_of_pending(const std::filesystem::path& path) const;
    void finish(std::vector<std::unique_ptr<BatchFile>>& files);
    void derive_keys(std::span<const std::unique_ptr<BatchFile>> files);
    void make_durable(std::span<const std::unique_ptr<BatchFile>> files);
    void publish(std::span<const std::unique_ptr<BatchFile>> files);
    void redo_alone(BatchFile& file);
    void abandon(std::span<const std::unique_ptr<BatchFile>> files) noexcept;

    const FileDirection& direction_;
    std::string_view password_;
    std::shared_ptr<const platform::FolderHandle> output_folder_;
    // Names published since the folder was last synced.
    bool unsynced_ = false;
    Dialogs& dialogs_;
    Report report_;
    FileBatchSeams seams_;
    std::size_t width_;
    std::vector<std::unique_ptr<BatchFile>> pending_;
    // Kept for the batch's life, which is the run's.
    KeptChunkBuffer chunks_;
    std::function<void(const std::system_error&)> left_behind_;
};

// One file through a batch of its own: what encrypt_file and decrypt_file
// do, with the batch's seams reachable. Returns the file's outcome.
FileOutcome process_file_alone(const FileDirection& direction,
                               const std::filesystem::path& file_path, std::string_view password,
                               const std::filesystem::path& output_folder, Dialogs& dialogs,
                               FileBatchSeams seams = {});

}  // namespace quillfen
