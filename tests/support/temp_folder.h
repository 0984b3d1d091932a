#pragma once
// A fresh folder for one test, removed with everything in it afterwards, and
// small helpers for whole-file reads and writes in tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen::testing {

class TempFolder {
public:
    // A fresh folder named "<prefix>-<random>" inside `base`.
    TempFolder(const std::filesystem::path& base, const std::string& prefix);
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const
    {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

// Deterministic content of any length, unlike every other length's prefix.
std::string pattern_bytes(std::size_t size, unsigned seed = 1);

// The names in a folder, sorted, hidden ones included.
std::vector<std::string> folder_names(const std::filesystem::path& folder);

}  // namespace quillfen::testing
