// POSIX side of platform/files.h.

#include "platform/files.h"

#include "platform/display_path.h"
#include "platform/file_failures.h"
#include "platform/native_files.h"
#include "platform/posix_publish.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <array>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;
using namespace failure_text;

[[noreturn]] void throw_errno(int error, std::string_view doing, const fs::path& path)
{
    throw std::system_error(error, std::generic_category(),
                            std::string(doing) + " " + display_path(path));
}

int retry_openat(int folder, const char* name, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

FileStamp stamp_of(const struct stat& info)
{
    return {.size = static_cast<std::uint64_t>(info.st_size),
            .links = static_cast<std::uint64_t>(info.st_nlink),
            .modified = {info.st_mtim.tv_sec, info.st_mtim.tv_nsec},
            .changed = {info.st_ctim.tv_sec, info.st_ctim.tv_nsec}};
}

// Opens `name` in `folder` for reading, as InputFile does: O_NONBLOCK so
// that opening a FIFO with no writer cannot hang (the type check then
// refuses it), `extra` to refuse a link. `path` names it in failures.
int open_regular_file(int folder, const char* name, int extra, const fs::path& path,
                      struct stat& info)
{
    const int fd = retry_openat(folder, name, O_RDONLY | O_NOCTTY | O_NONBLOCK | extra);
    if (fd < 0) {
        throw_errno(errno, cannot_open, path);
    }
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw_errno(error, cannot_read, path);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw not_regular_file_error(path);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

}  // namespace

InputFile::InputFile(const fs::path& path) : path_(path)
{
    struct stat info {};
    handle_ = open_regular_file(AT_FDCWD, path.c_str(), 0, path, info);
    at_open_ = stamp_of(info);
}

InputFile::InputFile(const FolderHandle& folder, const fs::path& name, bool through_link)
    : path_(join_listed_name(folder.path(), name))
{
    if (!folder.is_open()) {
        throw_errno(folder.error().value(), cannot_open, path_);
    }
    struct stat info {};
    handle_ = open_regular_file(folder.native(), name.c_str(), through_link ? 0 : O_NOFOLLOW, path_,
                                info);
    at_open_ = stamp_of(info);
}

InputFile::~InputFile()
{
    ::close(handle_);
}

std::size_t native::read_some(int handle, std::uint8_t* data, std::size_t size,
                              const fs::path& path)
{
    ssize_t got;
    do {
        got = ::read(handle, data, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        throw_errno(errno, cannot_read, path);
    }
    return static_cast<std::size_t>(got);
}

FileStamp InputFile::current_stamp() const
{
    struct stat info {};
    if (::fstat(handle_, &info) != 0) {
        throw_errno(errno, cannot_read, path_);
    }
    return stamp_of(info);
}

bool native::create_exclusive(const FolderHandle& folder, const fs::path& temporary_name,
                              const fs::path& final_path, int& handle)
{
    if (!folder.is_open()) {
        throw_errno(folder.error().value(), cannot_create, final_path);
    }
    // Owner only while it fills: no one else may read a partial copy
    // (plaintext, when decrypting), nor one that a crash leaves behind.
    handle = retry_openat(folder.native(), temporary_name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (handle >= 0) {
        return true;
    }
    const int error = errno;
    if (error == EEXIST) {
        return false;
    }
    // The temporary's name holds the final name whole: a name the drive
    // refuses is refused here, before any work is done.
    if (drive_refuses_name(error, folder.native())) {
        throw refused_name_error(final_path);
    }
    throw_errno(error, cannot_create, final_path);
}

void native::throw_no_free_name(const fs::path& final_path)
{
    throw_errno(EEXIST, cannot_create, final_path);
}

void native::close(int handle) noexcept
{
    ::close(handle);
}

std::error_code native::remove(const FolderHandle& folder, const fs::path& name) noexcept
{
    if (::unlinkat(folder.native(), name.c_str(), 0) == 0 || errno == ENOENT) {
        return {};
    }
    return {errno, std::generic_category()};
}

void native::rewind(int handle, const fs::path& path)
{
    if (::lseek(handle, 0, SEEK_SET) != 0) {
        throw_errno(errno, cannot_read, path);
    }
}

void OutputFile::write_all(std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(handle_, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw_errno(errno, cannot_write, final_path_);
        }
        done += static_cast<std::size_t>(put);
    }
}

void OutputFile::start_writeback() noexcept
{
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(handle_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void OutputFile::make_durable()
{
    // The content and what is needed to read it back, its size included;
    // the name comes later, with the rename and sync_folder(). The file
    // stays open for publish() to give it its mode.
    if (::fdatasync(handle_) != 0) {
        throw_errno(errno, cannot_write, final_path_);
    }
    durable_ = true;
}

void OutputFile::publish()
{
    if (!durable_) {
        make_durable();
    }
    const RenameOutcome renamed =
        rename_without_replacing(folder_->native(), temporary_name_, final_name_);
    if (const int error = renamed.error; error != 0) {
        if (error == EEXIST) {
            throw OutputExists(display_path(final_path_));
        }
        // Once the temporary has gone, ENOENT means just that.
        struct stat info {};
        if (::fstatat(folder_->native(), temporary_name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
                0 &&
            drive_refuses_name(error, folder_->native())) {
            throw refused_name_error(final_path_);
        }
        throw_errno(error, cannot_create, final_path_);
    }
    if (renamed.first_name_left != 0) {
        second_name_left_ = temporary_left_error(
            temporary_path_, {renamed.first_name_left, std::generic_category()});
    }
    published_ = true;
    // Only now, under its final name, does the file get the mode any new
    // file would: a temporary is its owner's alone until it is no longer
    // one, so whatever a crash leaves is private (a crash in between leaves
    // a finished file that is private too). Drives that keep no modes (FAT,
    // exFAT, SMB) may refuse; the file then stays owner only, which loses
    // nothing.
    ::fchmod(handle_, ordinary_file_mode());
    // The content was synced and the name is taken: a failure to close
    // could not undo either, so there is nothing left to report.
    ::close(handle_);
    open_ = false;
}

void sync_folder(const fs::path& folder) noexcept
{
    sync_folder(FolderHandle::open(folder));
}

void sync_folder(const FolderHandle& folder) noexcept
{
    if (folder.is_open()) {
        ::fsync(folder.native());
    }
}

bool is_out_of_space(const std::system_error& failure) noexcept
{
    const int error = failure.code().value();
    return failure.code().category() == std::generic_category() &&
           (error == ENOSPC || error == EDQUOT);
}

bool something_exists_at(const fs::path& path)
{
    return something_exists_in(FolderHandle::open(path.parent_path()), path.filename());
}

bool something_exists_in(const FolderHandle& folder, const fs::path& name)
{
    if (!folder.is_open()) {
        return false;
    }
    struct stat info {};
    if (::fstatat(folder.native(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return true;
    }
    const int error = errno;
    // ENOENT and ENOTDIR mean nothing is there; anything else (a permission
    // problem, say) must not be taken for a free name.
    if (error == ENOENT || error == ENOTDIR) {
        return false;
    }
    const fs::path path = join_listed_name(folder.path(), name);
    // Asked of a name to be created, so the name too long to create fails
    // as its creation, as it reads on Windows.
    if (error == ENAMETOOLONG) {
        throw_errno(error, cannot_create, path);
    }
    if (drive_refuses_name(error, folder.native())) {
        throw refused_name_error(path);
    }
    throw_errno(error, cannot_inspect, path);
}

}  // namespace quillfen::platform
