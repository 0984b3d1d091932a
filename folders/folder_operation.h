#pragma once
// One run of "Encrypt Folder" or "Decrypt Folder": the password check, the two
// folder choosers, the walk, the selection by suffix, the per-file operation
// and the closing box. The two buttons differ only in the table they pass.

#include "cipher/file_batch.h"
#include "cipher/file_direction.h"
#include "dialogs/dialogs.h"
#include "folders/run_report.h"

#include <filesystem>
#include <string_view>

namespace quillfen {

struct FolderOperation {
    std::string_view input_chooser_title;
    std::string_view output_chooser_title;
    // The files' direction, which also chooses the names the run takes; its
    // error prefix also begins a box for a run that cannot go on.
    const FileDirection* files;
    std::string_view success_text;
    std::string_view problems_headline;            // some files were not written
    std::string_view unreadable_folders_headline;  // all were, but some folders could not be read
    std::string_view written_label;
};

extern const FolderOperation folder_encryption;
extern const FolderOperation folder_decryption;

// Where the output chooser opens once `input_folder` was chosen: in the
// folder that holds it, the usual place for an output folder beside it.
std::filesystem::path output_chooser_start(const std::filesystem::path& input_folder);

// Runs the operation to its end. Every outcome reaches the user through
// `dialogs`; the counts are returned for whoever wants them. The files go
// through batches in walk order, across folders (file_batch.h); `seams`
// reach into them for tests.
RunCounts run_folder_operation(const FolderOperation& operation, std::string_view password,
                               Dialogs& dialogs, const FileBatchSeams& seams = {});

}  // namespace quillfen
