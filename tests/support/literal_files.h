#pragma once
// Windows only: files and folders made, read, listed and removed by their
// literal names (the \\?\ form), for tests of names that Win32 path parsing
// would misread. The form is made here, not by the code under test, whose
// own is among the things tested. Paths are absolute.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen::testing {

// `relative` uses '/' between components; each name is put after `base`
// as it is, a '\' or a ':' in it included.
std::filesystem::path at(const std::filesystem::path& base, std::wstring_view relative);

// Below `base`, folder names long enough to put every path of a test beyond
// 260 characters.
std::filesystem::path deep_below(const std::filesystem::path& base);

// Makes the folder and every missing one above it.
void make_folders(const std::filesystem::path& folder);

// Writes a new file, making its folders; throws if the file is there.
void put(const std::filesystem::path& path, std::string_view bytes);

// The content of a small file, or a note of why it cannot be opened.
std::string take(const std::filesystem::path& path);

// The names in a folder, sorted, as the folder holds them; none if it cannot
// be listed.
std::vector<std::wstring> names_in(const std::filesystem::path& folder);

void remove_tree(const std::filesystem::path& path);

}  // namespace quillfen::testing
