// One file's state on its way through a batch (batch_file_state.h): what
// its failure shows, dropping it, and a late failure's way out of a batch.

#include "cipher/batch_file_state.h"

#include "cipher/cipher_texts.h"
#include "platform/display_path.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using Stage = BatchFile::Stage;

using namespace cipher_texts;

// "<doing> <path>: <reason>", the form the file layer's own failures take.
std::string naming_the_file(const FileDirection& direction, const fs::path& file_path,
                            std::string_view reason)
{
    return std::string(direction.doing) + " " + display_path(file_path) + ": " +
           std::string(reason);
}

// "<failure>; the temporary file <path> could not be removed: <reason>".
std::string with_temporary_left(std::string failure, const std::system_error& left)
{
    return failure + std::string(temporary_left_separator) + left.what();
}

}  // namespace

FileFailure describe_failure(const FileDirection& direction, const fs::path& source,
                             const fs::path& output)
{
    const auto error = [&](std::string description) {
        return FileFailure{FileOutcome::failed,
                           std::string(direction.error_prefix) + std::move(description)};
    };
    try {
        throw;
    } catch (const platform::OutputExists&) {
        return {FileOutcome::exists, std::string(direction.exists_prefix) + display_path(output)};
    } catch (const platform::SourceChanged&) {
        return error(naming_the_file(direction, source, changed_while_read));
    } catch (const std::system_error& failure) {
        // The file layer's failures already name the file they were about.
        return error(failure.what());
    } catch (const std::exception& failure) {
        return error(naming_the_file(direction, source, failure.what()));
    }
}

void show_failure(Dialogs& dialogs, const FileFailure& failure)
{
    if (failure.outcome == FileOutcome::exists) {
        dialogs.warning(exists_title, failure.text);
    } else {
        dialogs.error(error_title, failure.text);
    }
}

std::optional<std::system_error> BatchFile::drop(Stage end)
{
    std::optional<std::system_error> left = output ? output->discard() : std::nullopt;
    output.reset();
    // A file to be done again keeps its source open, to be read anew.
    if (end != Stage::redo) {
        source.reset();
    }
    key = SecureBuffer();
    stage = end;
    return left;
}

FileFailure BatchFile::fail(const FileDirection& direction)
{
    FileFailure failed = describe_failure(direction, source_path, output_path);
    if (const auto left = drop(Stage::failed)) {
        failed.text = with_temporary_left(std::move(failed.text), *left);
    }
    return failed;
}

void BatchWork::write(BatchFile& file, std::span<const std::uint8_t> bytes) const
{
    if (seams_.before_write) {
        seams_.before_write(file.output_path, bytes.size());
    }
    file.output->write_all(bytes);
}

void BatchWork::late_failure(BatchFile& file, Stage next)
{
    bool out_of_space = false;
    try {
        throw;
    } catch (const std::system_error& failure) {
        out_of_space = platform::is_out_of_space(failure);
    } catch (...) {
    }
    if (out_of_space && files_.size() > 1) {
        const auto unfinished = std::find_if(files_.begin(), files_.end(), [&](const auto& f) {
            return f->in_progress() && f->stage < next;
        });
        const FileFailure full_drive =
            describe_failure(direction_, file.source_path, file.output_path);
        for (auto it = unfinished; it != files_.end(); ++it) {
            BatchFile& other = **it;
            if (!other.in_progress()) {
                continue;
            }
            // A first try that cannot be removed is not tried again: the
            // folder no longer takes changes. The box names what stays.
            if (const auto left = other.drop(Stage::redo)) {
                other.failure.text =
                    &other == &file
                        ? with_temporary_left(full_drive.text, *left)
                        : std::string(direction_.error_prefix) +
                              naming_the_file(direction_, other.source_path, left->what());
                other.stage = Stage::failed;
            }
        }
        return;
    }
    file.failure = file.fail(direction_);
}

}  // namespace quillfen
