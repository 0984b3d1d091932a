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

int retry_open(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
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

}  // namespace

InputFile::InputFile(const fs::path& path) : path_(path)
{
    // O_NONBLOCK so that opening a FIFO with no writer cannot hang; the type
    // check below then refuses it.
    handle_ = retry_open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (handle_ < 0) {
        throw_errno(errno, cannot_open, path);
    }
    struct stat info {};
    if (::fstat(handle_, &info) != 0) {
        const int error = errno;
        ::close(handle_);
        throw_errno(error, cannot_read, path);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(handle_);
        throw not_regular_file_error(path);
    }
    const int flags = ::fcntl(handle_, F_GETFL);
    if (flags >= 0) {
        ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK);
    }
    ::posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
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

bool native::create_exclusive(const fs::path& temporary, const fs::path& final_path, int& handle)
{
    // Owner only while it fills: no one else may read a partial copy
    // (plaintext, when decrypting), nor one that a crash leaves behind.
    handle = retry_open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (handle >= 0) {
        return true;
    }
    const int error = errno;
    if (error == EEXIST) {
        return false;
    }
    // The temporary's name holds the final name whole: a name the drive
    // refuses is refused here, before any work is done.
    if (drive_refuses_name(error, final_path)) {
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

std::error_code native::remove(const fs::path& path) noexcept
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
        return {};
    }
    return {errno, std::generic_category()};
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
    if (const int error = rename_without_replacing(temporary_path_, final_path_); error != 0) {
        if (error == EEXIST) {
            throw OutputExists(display_path(final_path_));
        }
        // Once the temporary has gone, ENOENT means just that.
        struct stat info {};
        if (::lstat(temporary_path_.c_str(), &info) == 0 &&
            drive_refuses_name(error, final_path_)) {
            throw refused_name_error(final_path_);
        }
        throw_errno(error, cannot_create, final_path_);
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
    const int fd = retry_open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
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
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        return true;
    }
    // ENOENT and ENOTDIR mean nothing is there; anything else (a permission
    // problem, say) must not be taken for a free name. Some drives refuse a
    // name they cannot hold already when it is looked up.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        return false;
    }
    if (drive_refuses_name(error, path)) {
        throw refused_name_error(path);
    }
    throw_errno(error, cannot_inspect, path);
}

}  // namespace quillfen::platform
