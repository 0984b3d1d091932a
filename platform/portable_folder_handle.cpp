// What FolderHandle does the same way on every platform: owning its handle
// and handing it on. Opening, listing and closing are in
// posix_folder_listing.cpp and windows_folder_listing.cpp.

#include "platform/folder_listing.h"

#include <utility>

namespace quillfen::platform {

FolderHandle::~FolderHandle()
{
    close();
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(other.handle_),
      open_(std::exchange(other.open_, false)),
      error_(other.error_),
      volume_(other.volume_),
      id_{other.id_[0], other.id_[1]}
{
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        open_ = std::exchange(other.open_, false);
        error_ = other.error_;
        volume_ = other.volume_;
        id_[0] = other.id_[0];
        id_[1] = other.id_[1];
    }
    return *this;
}

bool FolderHandle::is_same_folder_as(const FolderHandle& other) const noexcept
{
    return open_ && other.open_ && volume_ == other.volume_ && id_[0] == other.id_[0] &&
           id_[1] == other.id_[1];
}

}  // namespace quillfen::platform
