#include "folders/folder_operation.h"

#include "cipher/cipher_texts.h"
#include "folders/folder_texts.h"
#include "folders/folder_walk.h"
#include "folders/published_outputs.h"
#include "platform/file_failures.h"
#include "platform/files.h"

#include <exception>
#include <string>
#include <vector>

namespace quillfen {

namespace fs = std::filesystem;

const FolderOperation folder_encryption{
    .input_chooser_title = folder_texts::encrypt_input_chooser,
    .output_chooser_title = folder_texts::encrypt_output_chooser,
    .files = &file_encryption,
    .success_text = folder_texts::encryption_success,
    .problems_headline = folder_texts::encryption_problems,
    .unreadable_folders_headline = folder_texts::encryption_unreadable_folders,
    .written_label = folder_texts::encrypted_label,
};

const FolderOperation folder_decryption{
    .input_chooser_title = folder_texts::decrypt_input_chooser,
    .output_chooser_title = folder_texts::decrypt_output_chooser,
    .files = &file_decryption,
    .success_text = folder_texts::decryption_success,
    .problems_headline = folder_texts::decryption_problems,
    .unreadable_folders_headline = folder_texts::decryption_unreadable_folders,
    .written_label = folder_texts::decrypted_label,
};

fs::path output_chooser_start(const fs::path& input_folder)
{
    // "photos/" names the same folder as "photos": its parent is the one
    // above, not "photos" itself.
    fs::path folder = input_folder;
    if (!folder.has_filename()) {
        folder = folder.parent_path();
    }
    // A root has no parent; the chooser then opens in the root itself.
    return folder.has_relative_path() ? folder.parent_path() : folder;
}

namespace {

using folder_texts::password_required;
using folder_texts::problems_title;
using folder_texts::success_title;

// Keeps the busy cursor on for the walk and off again however it ends.
class BusyScope {
public:
    explicit BusyScope(Dialogs& dialogs) : dialogs_(dialogs) { dialogs_.set_busy(true); }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    void end()
    {
        if (active_) {
            active_ = false;
            dialogs_.set_busy(false);
        }
    }

private:
    Dialogs& dialogs_;
    bool active_ = true;
};

// Makes the batch's published names durable when the run leaves its scope.
class SyncOnExit {
public:
    explicit SyncOnExit(FileBatch& batch) : batch_(batch) {}
    ~SyncOnExit() { batch_.sync_output_folder(); }
    SyncOnExit(const SyncOnExit&) = delete;
    SyncOnExit& operator=(const SyncOnExit&) = delete;

private:
    FileBatch& batch_;
};

void handle_entry(const FolderOperation& operation, const WalkedEntry& walked, FileBatch& batch,
                  Dialogs& dialogs, RunCounts& counts, const PublishedOutputs& published)
{
    const fs::path& entry = walked.path;
    const EntryKind kind = walked.kind;
    // A refused name is never one the run published: its last component is
    // not all of its name.
    if (!takes_name(*operation.files, entry.filename()) ||
        (kind != EntryKind::name_refused && published.is_own_output(walked.name))) {
        return;
    }
    ++counts.selected;
    if (kind == EntryKind::special) {
        ++counts.not_regular;
        return;
    }
    if (kind == EntryKind::name_refused) {
        // A file that fails on opening, as far as the user can tell: after
        // the files before it, boxes included, one box of its own.
        batch.finish();
        dialogs.error(error_title, std::string(operation.files->error_prefix) +
                                       platform::windows_refused_input_error(entry).what());
        ++counts.failed;
        return;
    }
    batch.add(walked.folder, walked.name, walked.through_link);
}

void count_outcome(const FolderOperation& operation, const fs::path& file, FileOutcome outcome,
                   RunCounts& counts, PublishedOutputs& published)
{
    switch (outcome) {
    case FileOutcome::written: {
        ++counts.written;
        // Only an output the run would select can be met again as a source.
        const fs::path name = operation.files->output_name(file);
        if (takes_name(*operation.files, name)) {
            published.add(name);
        }
        break;
    }
    case FileOutcome::exists:
        ++counts.output_existed;
        break;
    case FileOutcome::failed:
        ++counts.failed;
        break;
    }
}

}  // namespace

RunCounts run_folder_operation(const FolderOperation& operation, std::string_view password,
                               Dialogs& dialogs, const FileBatchSeams& seams)
{
    RunCounts counts;
    if (password.empty()) {
        dialogs.error(error_title, password_required);
        return counts;
    }
    const auto input_folder = dialogs.choose_folder(operation.input_chooser_title, {});
    if (!input_folder || input_folder->empty()) {
        return counts;
    }
    const auto output_folder =
        dialogs.choose_folder(operation.output_chooser_title, output_chooser_start(*input_folder));
    if (!output_folder || output_folder->empty()) {
        return counts;
    }
    // The window still shows the chooser that has just closed.
    dialogs.breathe_now();

    // Temporaries a failure of the whole run leaves, for its box to name.
    std::vector<std::string> left_behind;
    try {
        BusyScope busy(dialogs);
        PublishedOutputs published;
        // The output folder is opened here, once; the batch writes only
        // through it, and syncs it however the run ends.
        FileBatch batch(
            *operation.files, password, *output_folder, dialogs,
            [&](const fs::path& file, FileOutcome outcome) {
                count_outcome(operation, file, outcome, counts, published);
            },
            seams);
        // However the run ends, an exception included, what it published
        // gets its names made durable.
        const SyncOnExit sync_names(batch);
        published.set_output_folder(batch.output_folder());
        batch.report_left_behind(
            [&](const std::system_error& left) { left_behind.emplace_back(left.what()); });
        walk_folder_tree(
            *input_folder,
            {
                .entry =
                    [&](const WalkedEntry& entry) {
                        handle_entry(operation, entry, batch, dialogs, counts, published);
                        dialogs.breathe_if_due();
                    },
                .unreadable_folder =
                    [&](const fs::path& folder) { counts.add_unreadable_folder(folder); },
                // The output folder, met inside the input, is listed without
                // the batch's temporaries in it: its files are published first.
                .listing_folder =
                    [&](const platform::FolderHandle& folder) {
                        if (batch.has_pending() && published.is_output_folder(folder)) {
                            batch.finish();
                        }
                    },
                .folder_listed =
                    [&](const platform::FolderHandle& folder) {
                        published.folder_listed(folder);
                        // A tree of folders alone still lets the window breathe.
                        dialogs.breathe_if_due();
                    },
            });
        // A batch takes the next files in walk order, whatever folder they
        // are in: a tree of small folders fills batches as one folder does.
        batch.finish();
        // Every output's content was synced before it got its name; the names
        // themselves are made durable once, before the user is told the outcome.
        batch.sync_output_folder();
        busy.end();
        if (counts.all_done()) {
            dialogs.information(success_title, operation.success_text);
        } else {
            const std::string_view headline = counts.all_files_written()
                                                  ? operation.unreadable_folders_headline
                                                  : operation.problems_headline;
            dialogs.warning(problems_title,
                            problems_text(headline, operation.written_label, counts));
        }
    } catch (const std::exception& failure) {
        std::string text = std::string(operation.files->error_prefix) + failure.what();
        for (const std::string& left : left_behind) {
            text += std::string(cipher_texts::temporary_left_separator) + left;
        }
        dialogs.error(error_title, text);
    }
    return counts;
}

}  // namespace quillfen
