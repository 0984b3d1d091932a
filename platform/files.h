#pragma once
// The file operations that differ between POSIX and Windows, behind one
// header: reading a regular file and noticing that it changed meanwhile,
// writing a temporary file that is synced and then published under its final
// name without ever replacing what is there, and the operating system's own
// failure messages. A folder run opens its files by name relative to an
// open folder (folder_listing.h): its input files relative to the folder
// that listed them, its temporaries and outputs relative to the output
// folder opened once, so that no path is resolved again mid-run.
//
// Every failure throws std::system_error whose what() reads
// "<what was being done> <path>: <the operating system's message>".

#include "platform/folder_listing.h"
#include "platform/native_handle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillfen::platform {

// Thrown by InputFile when the file is not as it was when it was opened: it
// ended sooner, went on past its size, or its size or time stamps moved.
class SourceChanged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the file system says about a file, compared only for equality: its
// size, its number of names and its modification and change times, in the
// platform's own units.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t links = 0;
    std::int64_t modified[2] = {};
    std::int64_t changed[2] = {};

    // Adding or removing a name (the file replaced by a rename, or deleted)
    // moves the change time without touching the content, so the change time
    // counts only while the number of names stays the same.
    bool shows_no_change_from(const FileStamp& earlier) const
    {
        return size == earlier.size && std::equal(modified, modified + 2, earlier.modified) &&
               (links != earlier.links || std::equal(changed, changed + 2, earlier.changed));
    }
};

// A regular file opened for reading. Anything else (a directory, a FIFO, a
// device) is refused without blocking. Reading stops at the size the file had
// when it was opened, so a file that grows meanwhile cannot keep a run going.
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path);
    // The file `name` of `folder`, opened relative to it. Unless
    // `through_link` (the listing showed a link, to be read through), a link
    // there is refused as the system refuses it ("Too many levels of
    // symbolic links"; on Windows a reparse point, "The file cannot be
    // accessed by the system"), so that one swapped in after the listing is
    // never read through. Named in failures as the folder's path and `name`.
    InputFile(const FolderHandle& folder, const std::filesystem::path& name, bool through_link);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The file's size when it was opened.
    std::uint64_t size() const noexcept { return at_open_.size; }

    // Reads until `buffer` is full or the size at opening is reached; returns
    // the bytes read. Throws SourceChanged if the file ends sooner.
    std::size_t read_full(std::span<std::uint8_t> buffer);

    // Call once everything has been read: throws SourceChanged unless the file
    // ends there and its size and time stamps are still those it had when it
    // was opened. A change within one tick of the file system's clock of the
    // one before it, keeping the size, leaves no trace to find.
    void check_unchanged();

    // Starts reading again from the first byte, to read the same file anew.
    void rewind();

private:
    FileStamp current_stamp() const;

    std::filesystem::path path_;
    NativeHandle handle_;
    FileStamp at_open_;
    std::uint64_t read_so_far_ = 0;
};

// Thrown by OutputFile::publish when the final name was taken meanwhile.
class OutputExists : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new file that appears under `final_path` only when publish() succeeds.
// Until then the bytes go to a hidden temporary file beside it, named
// ".<final name>.<random>.partial", created exclusively and, on POSIX,
// readable and writable by its owner only (0600), so that no one else can
// read a partial copy, even one a crash left behind; on Windows it takes the
// folder's inherited access rules. If publish() is not reached, discard()
// or else the destructor removes the temporary file.
//
// A name the drive will not store fails as "cannot create <final path>: the
// drive does not accept this file name", not in the words the driver chose.
// On Windows, a name that Windows programs cannot use (windows_names.h) is
// refused before anything is created: "cannot create <final path>: Windows
// does not accept this file name"; and so is one longer than the drive takes
// (255 UTF-16 units, or what the drive says): "cannot create <final path>:
// File name too long", as POSIX reads.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& final_path);
    // The file `final_name` in `folder`, open or not (then failing as
    // "cannot create <path>: <why the folder did not open>"). Its temporary
    // is created, published and removed relative to the folder, wherever
    // the folder's path leads meanwhile.
    OutputFile(std::shared_ptr<const FolderHandle> folder, const std::filesystem::path& final_name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write_all(std::span<const std::uint8_t> bytes);

    // Starts writing the content back to the drive without waiting for it,
    // so that several files' writes overlap before each is made durable.
    // Best effort: make_durable() reports what goes wrong.
    void start_writeback() noexcept;

    // Syncs the content (on Windows also closes the file, so that another
    // program may open it meanwhile). publish() does this first when it has
    // not been done.
    void make_durable();

    // Makes the file durable, then moves it to the final name unless
    // something is there already (OutputExists); only then, on POSIX, does
    // the file get the mode an ordinary new file gets (0666 less the umask;
    // ignored by drives that keep no modes), so the temporary stays 0600
    // to the end. Where the file system has neither a no-replace
    // rename nor hard links (FAT and exFAT through FUSE, SMB), the name is checked to be free and
    // the file renamed: something created under the name in the instant between the two would be
    // replaced. The new name itself becomes durable with sync_folder(); until then a crash can lose
    // the name, never the content under it.
    void publish();

    // After publish(): where the file system published by a hard link and
    // then could not remove the temporary name, which stays as a second name
    // of the published file, that failure (temporary_left_error's form);
    // otherwise nothing.
    const std::optional<std::system_error>& second_name_left() const noexcept
    {
        return second_name_left_;
    }

    // Closes the file and removes the temporary now, unless it was
    // published. When the temporary stays behind (a network share that went
    // away, a folder made immutable), gives that failure, whose what() reads
    // "the temporary file <path> could not be removed: <reason>", for the
    // file's box to name what was left; nothing when it is gone. The
    // destructor does the same without a word.
    std::optional<std::system_error> discard();

private:
    std::error_code remove_temporary() noexcept;

    std::shared_ptr<const FolderHandle> folder_;
    std::filesystem::path final_name_;
    std::filesystem::path final_path_;
    std::filesystem::path temporary_name_;
    std::filesystem::path temporary_path_;
    NativeHandle handle_;
    std::optional<std::system_error> second_name_left_;
#ifdef _WIN32
    // The temporary's number in its folder, to know it again by when it is
    // opened anew to be moved.
    std::uint64_t temporary_number_ = 0;
#endif
    bool open_ = false;
    bool durable_ = false;
    bool published_ = false;
    bool discarded_ = false;
};

// True when the failure is the drive being full or the user's quota spent.
bool is_out_of_space(const std::system_error& failure) noexcept;

// Makes the names published in `folder` durable. One call after a batch of
// publishes costs one sync instead of one per file. Best effort: some file
// systems cannot sync a folder, and the files themselves are already synced.
void sync_folder(const std::filesystem::path& folder) noexcept;
void sync_folder(const FolderHandle& folder) noexcept;

// True when anything at all is at `path`, a dangling symbolic link included.
bool something_exists_at(const std::filesystem::path& path);
// The same for `name` in `folder`; false when the folder is not open (its
// files then fail to be created, saying why). A name that the drive refuses
// even to look up fails as refused_name_error, in the words of the create
// that would follow, and so does a name too long for the drive: "cannot
// create <path>: File name too long".
bool something_exists_in(const FolderHandle& folder, const std::filesystem::path& name);

// The hidden temporary name used for `final_name`, kept within the file
// system's 255-unit limit for a name; `tag` makes it unique.
std::filesystem::path temporary_name_for(const std::filesystem::path& final_name,
                                         std::string_view tag);

// Six random letters and digits for temporary_name_for: only characters that
// every file system takes.
std::string random_tag();

#ifdef _WIN32
// `path` made absolute as it is written: joined to the current folder when
// relative, "/" made "\\", and only the components "." and ".." resolved.
// Names ending in dots or spaces keep them. Paths already in the \\?\ form
// or the device namespace (\\.\) are returned as they are.
std::filesystem::path literal_absolute_path(const std::filesystem::path& path);

// The form of `path` that the wide Win32 file functions take literally, at
// any length: literal_absolute_path with the prefix \\?\ (\\?\UNC\ for a
// share). Win32 then neither trims the ends of names nor reads "NUL" or
// "aux.txt" as a device, and the 260-character limit does not apply.
std::wstring win32_path(const std::filesystem::path& path);
#endif

}  // namespace quillfen::platform
