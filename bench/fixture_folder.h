#pragma once
// A folder of fixture files of one size, and their encrypted copies made by
// the folder operation, on first use; removed with the fixture.

#include "bench/bench_support.h"
#include "support/temp_folder.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quillfen::bench {

class FixtureFolder {
public:
    FixtureFolder(std::filesystem::path base, std::string name, std::size_t count,
                  std::size_t size);

    // The folder that holds both; made on the first call.
    const std::filesystem::path& folder();
    std::filesystem::path plain() { return folder() / "plain"; }
    std::filesystem::path encrypted() { return folder() / "encrypted"; }
    std::size_t count() const { return count_; }

private:
    std::filesystem::path base_;
    std::string name_;
    std::size_t count_;
    std::size_t size_;
    std::optional<testing::TempFolder> folder_;
};

}  // namespace quillfen::bench
