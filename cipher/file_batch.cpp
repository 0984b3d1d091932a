// The batch (file_batch.h): files added, keyed together, enciphered,
// made durable and published in the order added.

#include "cipher/file_batch.h"

#include "cipher/batch_enciphering.h"
#include "cipher/batch_file_state.h"
#include "cipher/cipher_error.h"
#include "cipher/cipher_texts.h"
#include "cipher/secure_random.h"
#include "platform/display_path.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using Stage = BatchFile::Stage;

using namespace cipher_texts;

void check_encrypted_size(std::uint64_t size)
{
    if (size < format::header_size) {
        throw CipherError(std::string(too_short));
    }
    if (size == format::header_size) {
        throw CipherError(std::string(no_ciphertext));
    }
    if ((size - format::header_size) % format::block_size != 0) {
        throw CipherError(std::string(not_whole_blocks));
    }
}

// Readies the output of the file just opened, as far as needs no key;
// throws at the first thing that ends it. Nothing is written yet.
void prepare(const FileDirection& direction, BatchFile& file,
             const std::shared_ptr<const platform::FolderHandle>& output_folder)
{
    const fs::path output_name = direction.output_name(file.source_path);
    file.output_path = platform::join_listed_name(output_folder->path(), output_name);
    if (platform::something_exists_in(*output_folder, output_name)) {
        throw platform::OutputExists(display_path(file.output_path));
    }
    if (!direction.encrypts) {
        // The input reads no more and no less than its size at opening, so
        // its shape is known before anything is deciphered.
        check_encrypted_size(file.source->size());
        file.source->read_full(file.salt);
        file.source->read_full(file.iv);
    }
    file.output = std::make_unique<platform::OutputFile>(output_folder, output_name);
    if (direction.encrypts) {
        file.salt = random_16_bytes();
        file.iv = random_16_bytes();
    }
}

}  // namespace

std::size_t file_batch_width() noexcept
{
    return key_way_width(process_way_checks().keys.planned(largest_file_batch));
}

FileBatch::FileBatch(const FileDirection& direction, std::string_view password,
                     fs::path output_folder, Dialogs& dialogs, Report report, FileBatchSeams seams,
                     std::size_t width)
    : FileBatch(direction, password,
                std::make_shared<const platform::FolderHandle>(
                    platform::FolderHandle::open(output_folder)),
                dialogs, std::move(report), std::move(seams), width)
{
}

FileBatch::FileBatch(const FileDirection& direction, std::string_view password,
                     std::shared_ptr<const platform::FolderHandle> output_folder, Dialogs& dialogs,
                     Report report, FileBatchSeams seams, std::size_t width)
    : direction_(direction),
      password_(password),
      output_folder_(std::move(output_folder)),
      dialogs_(dialogs),
      report_(std::move(report)),
      seams_(std::move(seams)),
      width_(std::clamp<std::size_t>(width, 1, largest_file_batch))
{
}

FileBatch::~FileBatch()
{
    abandon(pending_);
}

void FileBatch::sync_output_folder() noexcept
{
    if (unsynced_) {
        platform::sync_folder(*output_folder_);
        unsynced_ = false;
    }
}

void FileBatch::add(const fs::path& path)
{
    add_file(path, [&] { return std::make_unique<platform::InputFile>(path); });
}

void FileBatch::add(const platform::FolderHandle& folder, const fs::path& name, bool through_link)
{
    add_file(platform::join_listed_name(folder.path(), name),
             [&] { return std::make_unique<platform::InputFile>(folder, name, through_link); });
}

void FileBatch::add_file(const fs::path& path,
                         const std::function<std::unique_ptr<platform::InputFile>()>& open)
{
    if (seams_.before_open) {
        seams_.before_open(path);
    }
    // Files of different folders may share a name and so an output: the
    // later one must find the earlier one's output there, as it would one
    // at a time, so the files before it are finished first.
    if (output_of_pending(path)) {
        finish();
    }
    auto file = std::make_unique<BatchFile>();
    file->source_path = path;
    try {
        file->source = open();
        prepare(direction_, *file, output_folder_);
    } catch (...) {
        const FileFailure failure = file->fail(direction_);
        file.reset();
        // The files before it come first, their boxes included.
        finish();
        show_failure(dialogs_, failure);
        report_(path, failure.outcome);
        return;
    }
    pending_.push_back(std::move(file));
    if (pending_.size() >= width_) {
        finish();
    }
}

bool FileBatch::output_of_pending(const fs::path& path) const
{
    fs::path output_path;
    try {
        output_path =
            platform::join_listed_name(output_folder_->path(), direction_.output_name(path));
    } catch (...) {
        // A name that gives no output name; prepare() reports it as the
        // file's own failure.
        return false;
    }
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const auto& pending) { return pending->output_path == output_path; });
}

void FileBatch::finish()
{
    if (pending_.empty()) {
        return;
    }
    std::vector<std::unique_ptr<BatchFile>> files = std::move(pending_);
    pending_.clear();
    finish(files);
}

void FileBatch::finish(std::vector<std::unique_ptr<BatchFile>>& files)
{
    try {
        derive_keys(files);
        BatchWork work(direction_, dialogs_, seams_, files);
        encipher_files(work, way_checks_of(seams_).cbc, chunks_);
        make_durable(files);
        publish(files);
    } catch (...) {
        abandon(files);
        throw;
    }
}

void FileBatch::abandon(std::span<const std::unique_ptr<BatchFile>> files) noexcept
{
    for (const auto& file : files) {
        if (file->output) {
            if (const auto left = file->drop(Stage::failed); left && left_behind_) {
                left_behind_(*left);
            }
        }
    }
}

void FileBatch::derive_keys(std::span<const std::unique_ptr<BatchFile>> files)
{
    std::vector<KeyRequest> requests;
    for (const auto& file : files) {
        requests.push_back({password_, file->salt});
    }
    try {
        // The window breathes between runs of keys: sixteen keys one after
        // another (OpenSSL's way) take a third of a second.
        std::vector<SecureBuffer> keys =
            seams_.derive_keys ? seams_.derive_keys(requests)
                               : derive_keys_checked(requests, format::pbkdf2_iterations,
                                                     way_checks_of(seams_).keys,
                                                     [this] { dialogs_.breathe_if_due(); });
        for (std::size_t i = 0; i < files.size(); ++i) {
            files[i]->key = std::move(keys.at(i));
            files[i]->stage = Stage::keyed;
        }
    } catch (...) {
        for (const auto& file : files) {
            file->failure = file->fail(direction_);
        }
    }
}

void FileBatch::make_durable(std::span<const std::unique_ptr<BatchFile>> files)
{
    // Every file's writes are started before any is waited for: the drive
    // takes them together, then each wait is short.
    for (const auto& file : files) {
        if (file->stage == Stage::written) {
            file->output->start_writeback();
        }
    }
    BatchWork work(direction_, dialogs_, seams_, files);
    for (const auto& file : files) {
        if (file->stage != Stage::written) {
            continue;
        }
        try {
            if (seams_.before_durable) {
                seams_.before_durable(file->source_path);
            }
            file->output->make_durable();
            file->stage = Stage::durable;
        } catch (...) {
            work.late_failure(*file, Stage::durable);
        }
    }
}

void FileBatch::publish(std::span<const std::unique_ptr<BatchFile>> files)
{
    for (const auto& file : files) {
        if (file != files.front()) {
            dialogs_.breathe_if_due();
        }
        switch (file->stage) {
        case Stage::durable:
            try {
                if (seams_.before_publish) {
                    seams_.before_publish(file->source_path);
                }
                // Once more on the open handle: the batch's other files and
                // the syncs came between the end of the reading and now.
                file->source->check_unchanged();
                file->output->publish();
                unsynced_ = true;
                // Published, but under a second name too: its box names it.
                const std::optional<std::system_error> second_name =
                    file->output->second_name_left();
                file->drop(Stage::durable);
                if (second_name) {
                    dialogs_.error(error_title, std::string(direction_.error_prefix) +
                                                    display_path(file->output_path) +
                                                    std::string(published_but) +
                                                    second_name->what());
                }
                report_(file->source_path, FileOutcome::written);
            } catch (...) {
                const FileFailure failure = file->fail(direction_);
                show_failure(dialogs_, failure);
                report_(file->source_path, failure.outcome);
            }
            break;
        case Stage::redo:
            redo_alone(*file);
            break;
        default:
            show_failure(dialogs_, file->failure);
            report_(file->source_path, file->failure.outcome);
            break;
        }
    }
}

void FileBatch::redo_alone(BatchFile& file)
{
    // The file is read anew from the handle it was opened with: its folder
    // may be closed by now, and its path may lead elsewhere.
    FileBatch alone(direction_, password_, output_folder_, dialogs_, report_, seams_, 1);
    std::unique_ptr<platform::InputFile> source = std::move(file.source);
    alone.add_file(file.source_path, [&] {
        source->rewind();
        return std::move(source);
    });
    alone.finish();
    unsynced_ = unsynced_ || alone.unsynced_;
    alone.unsynced_ = false;
}

FileOutcome process_file_alone(const FileDirection& direction, const fs::path& file_path,
                               std::string_view password, const fs::path& output_folder,
                               Dialogs& dialogs, FileBatchSeams seams)
{
    FileOutcome outcome = FileOutcome::failed;
    FileBatch batch(
        direction, password, output_folder, dialogs,
        [&](const fs::path&, FileOutcome file_outcome) { outcome = file_outcome; },
        std::move(seams), 1);
    batch.add(file_path);
    batch.finish();
    return outcome;
}

}  // namespace quillfen
