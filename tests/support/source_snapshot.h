#pragma once
// Everything below a folder, for checking that a run changed no source: each
// regular file's bytes and each symbolic link's target, by relative path.
// Links are recorded, never followed.

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace quillfen::testing {

class SourceSnapshot {
public:
    explicit SourceSnapshot(const std::filesystem::path& folder);

    bool operator==(const SourceSnapshot&) const = default;
    friend void PrintTo(const SourceSnapshot& snapshot, std::ostream* out);

private:
    std::map<std::filesystem::path, std::string> entries_;
};

}  // namespace quillfen::testing
