// What InputFile and OutputFile do the same way on every platform: reading
// up to the size at opening, finding a free temporary name and removing the
// temporary unless it was published. The calls themselves are in
// native_files.h.

#include "platform/files.h"

#include "platform/display_path.h"
#include "platform/file_failures.h"
#include "platform/native_files.h"

#include <algorithm>
#include <utility>

namespace quillfen::platform {

namespace fs = std::filesystem;

std::size_t InputFile::read_full(std::span<std::uint8_t> buffer)
{
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size() - read_so_far_));
    std::size_t total = 0;
    while (total < wanted) {
        const std::size_t got =
            native::read_some(handle_, buffer.data() + total, wanted - total, path_);
        if (got == 0) {
            throw SourceChanged(display_path(path_));
        }
        total += got;
    }
    read_so_far_ += total;
    return total;
}

void InputFile::check_unchanged()
{
    std::uint8_t past_the_end = 0;
    if (native::read_some(handle_, &past_the_end, 1, path_) != 0 ||
        !current_stamp().shows_no_change_from(at_open_)) {
        throw SourceChanged(display_path(path_));
    }
}

void InputFile::rewind()
{
    native::rewind(handle_, path_);
    read_so_far_ = 0;
}

OutputFile::OutputFile(const fs::path& final_path)
    : OutputFile(std::make_shared<const FolderHandle>(FolderHandle::open(final_path.parent_path())),
                 final_path.filename())
{
}

OutputFile::OutputFile(std::shared_ptr<const FolderHandle> folder, const fs::path& final_name)
    : folder_(std::move(folder)),
      final_name_(final_name),
      final_path_(join_listed_name(folder_->path(), final_name))
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_name_ = temporary_name_for(final_name, random_tag());
        temporary_path_ = join_listed_name(folder_->path(), temporary_name_);
        if (native::create_exclusive(*folder_, temporary_name_, final_path_, handle_)) {
            open_ = true;
            return;
        }
    }
    native::throw_no_free_name(final_path_);
}

OutputFile::~OutputFile()
{
    remove_temporary();
}

std::optional<std::system_error> OutputFile::discard()
{
    const std::error_code failure = remove_temporary();
    if (!failure) {
        return std::nullopt;
    }
    return temporary_left_error(temporary_path_, failure);
}

std::error_code OutputFile::remove_temporary() noexcept
{
    if (open_) {
        native::close(handle_);
        open_ = false;
    }
    // Tried once: the name is no longer ours to remove afterwards, for
    // another file may have taken it since.
    if (published_ || discarded_) {
        return {};
    }
    discarded_ = true;
    return native::remove(*folder_, temporary_name_);
}

}  // namespace quillfen::platform
