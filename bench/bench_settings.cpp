/*
 * Turns the command line into the sizes and folders the benchmarks run on. Defaults are filled in
 * first and each recognised flag then overwrites its field, so the last of a repeated flag wins.
 * Arguments that are not recognised are packed to the front of argv for Google Benchmark, which
 * means this parsing has to run before the library's own. The filesystem check picks the default
 * memory folder, vets the final one and labels the disk folder in the printed description.
 */
#include "bench/bench_settings.h"

#include <sys/vfs.h>

#include <sstream>
#include <stdexcept>
#include <string_view>

namespace quillfen::bench {
namespace {

namespace fs = std::filesystem;

constexpr long tmpfs_magic = 0x01021994;  // TMPFS_MAGIC of <linux/magic.h>

// The whole text has to be the number: for "12x" stoull stops after 2 of 3 characters, which is
// refused, as is zero. Text with no leading number makes stoull itself throw invalid_argument, and
// a value too big for its type throws out_of_range.
std::uint64_t number(std::string_view flag, std::string_view text)
{
    std::size_t used = 0;
    const std::string digits(text);
    const unsigned long long value = std::stoull(digits, &used);
    if (used != digits.size() || value == 0) {
        throw std::invalid_argument(std::string(flag) + " needs a positive number");
    }
    return value;
}

// The value of `--name=value` when `argument` is that flag.
bool value_of(std::string_view argument, std::string_view name, std::string_view& value)
{
    // The 3 stands for the two dashes and the equals sign, and the strict comparison demands at
    // least one character of value. For small_files (11 characters), "--small_files=5" has 15,
    // more than 14, and its value starts at index 14. "--small_files=" does not match, so it stays
    // in argv. Testing the length first also keeps the index within bounds.
    if (argument.size() <= name.size() + 3 || argument.substr(0, 2) != "--" ||
        argument.substr(2, name.size()) != name || argument[2 + name.size()] != '=') {
        return false;
    }
    value = argument.substr(3 + name.size());
    return true;
}

}  // namespace

bool is_on_tmpfs(const fs::path& folder)
{
    struct statfs info {};
    // A folder that cannot be examined, for instance because it does not exist, counts as not
    // being on a tmpfs.
    return ::statfs(folder.c_str(), &info) == 0 && static_cast<long>(info.f_type) == tmpfs_magic;
}

BenchSettings take_settings(int& argc, char** argv)
{
    BenchSettings settings;
    settings.disk_folder = fs::current_path();
    if (is_on_tmpfs("/dev/shm")) {
        settings.ram_folder = "/dev/shm";
    }
    // Slot 0, the program name, is kept as it is. kept never runs ahead of i, so moving an
    // argument forward overwrites only slots already read: with one own flag followed by one
    // foreign flag, the foreign one moves from slot 2 to slot 1 and argc drops from 3 to 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view value;
        if (value_of(argument, "ram_folder", value)) {
            settings.ram_folder = fs::path(value);
        } else if (value_of(argument, "disk_folder", value)) {
            settings.disk_folder = fs::path(value);
        } else if (value_of(argument, "large_file_mib", value)) {
            settings.large_file_bytes = number("--large_file_mib", value) << 20;
        } else if (value_of(argument, "memory_file_mib", value)) {
            settings.memory_file_bytes = number("--memory_file_mib", value) << 20;
        } else if (value_of(argument, "small_files", value)) {
            settings.small_file_count = number("--small_files", value);
        } else if (value_of(argument, "small_file_kib", value)) {
            settings.small_file_bytes = number("--small_file_kib", value) << 10;
        } else if (value_of(argument, "photo_files", value)) {
            settings.photo_file_count = number("--photo_files", value);
        } else if (value_of(argument, "photo_file_kib", value)) {
            settings.photo_file_bytes = number("--photo_file_kib", value) << 10;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Checked after the loop so that it judges the folder finally chosen. An empty path passes,
    // meaning no memory folder; a disk folder on a tmpfs is accepted too and only pointed out by
    // describe.
    if (!settings.ram_folder.empty() && !is_on_tmpfs(settings.ram_folder)) {
        throw std::invalid_argument("--ram_folder is not on a tmpfs: " +
                                    settings.ram_folder.string());
    }
    return settings;
}

std::string describe(const BenchSettings& settings)
{
    std::ostringstream text;
    text << "tmpfs folder: "
         << (settings.ram_folder.empty() ? "(none)" : settings.ram_folder.string())
         << "; disk folder: " << settings.disk_folder.string()
         << (is_on_tmpfs(settings.disk_folder) ? " (a tmpfs, not a disk)" : "") << "; large file "
         << (settings.large_file_bytes >> 20) << " MiB; memory file "
         << (settings.memory_file_bytes >> 20) << " MiB; " << settings.small_file_count
         << " small files of " << settings.small_file_bytes << " bytes; "
         << settings.photo_file_count << " photos of " << settings.photo_file_bytes << " bytes";
    return text.str();
}

}  // namespace quillfen::bench
