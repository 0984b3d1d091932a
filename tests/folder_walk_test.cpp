// The order of the walk, and what it enters.

#include "folders/folder_walk.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_bytes;

// What one walk reported, each list in the order of its calls. How entries and unreadable folders
// were interleaved is not kept.
struct Visit {
    std::vector<fs::path> entries;
    std::vector<fs::path> unreadable;
};

Visit walk(const fs::path& root)
{
    Visit visit;
    walk_folder_tree(
        root,
        {
            .entry = [&](const WalkedEntry& entry) { visit.entries.push_back(entry.path); },
            .unreadable_folder = [&](const fs::path& path) { visit.unreadable.push_back(path); },
        });
    return visit;
}

TEST(FolderWalk, AFoldersOwnFilesComeFirstThenEachSubtreeWhole)
{
    TempFolder root;
    // The order in which a folder lists its entries is not fixed, so the test checks two
    // properties of the sequence below and not one exact sequence.
    const std::vector<fs::path> files = {"r1",      "r2",   "a/a1",    "a/a2",           "a/x/ax1",
                                         "a/y/ay1", "b/b1", "b/x/bx1", "b/x/deeper/bxd1"};
    for (const auto& file : files) {
        fs::create_directories((root / file).parent_path());
        write_bytes(root / file, "");
    }
    // An empty folder is neither an entry nor unreadable; the size check below would notice an
    // extra entry for it.
    fs::create_directories(root / "empty");

    const Visit visit = walk(root.path());
    EXPECT_TRUE(visit.unreadable.empty());
    ASSERT_EQ(visit.entries.size(), files.size());

    std::vector<fs::path> relative;
    for (const auto& entry : visit.entries) {
        relative.push_back(entry.lexically_relative(root.path()));
    }
    // True if the components of the folder are a prefix of the entry's parent. For a/x/ax1 the
    // parent a/x starts with "a", so it is below "a"; for a/a1 the folder "a/x" runs out of
    // matches at "x". The empty folder has no components and so matches all entries.
    const auto below = [](const fs::path& entry, const fs::path& folder) {
        const fs::path parent = entry.parent_path();
        return std::mismatch(folder.begin(), folder.end(), parent.begin(), parent.end()).first ==
               folder.end();
    };
    for (const fs::path folder : {"", "a", "a/x", "a/y", "b", "b/x", "b/x/deeper"}) {
        SCOPED_TRACE(folder);
        std::vector<std::size_t> inside;
        std::size_t last_own = 0;
        // The size serves as "none found", since no index can reach it.
        std::size_t first_deeper = relative.size();
        for (std::size_t i = 0; i < relative.size(); ++i) {
            if (!below(relative[i], folder)) {
                continue;
            }
            inside.push_back(i);
            if (relative[i].parent_path() == folder) {
                last_own = i;
            } else {
                first_deeper = std::min(first_deeper, i);
            }
        }
        ASSERT_FALSE(inside.empty());
        // Indexes 3, 4 and 5 give 5 - 3 + 1 = 3, the number found. With 3, 4 and 7 the span is 5,
        // which means that something from outside was visited in between.
        EXPECT_EQ(inside.back() - inside.front() + 1, inside.size()) << "a subtree is walked whole";
        if (first_deeper != relative.size()) {
            EXPECT_LT(last_own, first_deeper) << "own files before subfolders";
        }
    }
}

TEST(FolderWalk, LinkedFoldersAreNeitherHandledNorEntered)
{
    TempFolder root;
    fs::create_directories(root / "real");
    write_bytes(root / "real" / "inside", "");
    std::error_code error;
    // The overload with an error code does not throw, so a system that refuses links leads to a
    // skip and not to a failure.
    fs::create_directory_symlink(root / "real", root / "link-to-real", error);
    if (error) {
        GTEST_SKIP() << "symbolic links cannot be made here: " << error.message();
    }
    // Points back up to the root: a walk that entered it would meet the same folders again and
    // again.
    fs::create_directory_symlink(root.path(), root / "real" / "loop-to-root", error);
    fs::create_symlink(root / "real" / "inside", root / "link-to-file", error);
    fs::create_symlink(root / "nowhere", root / "dangling", error);

    const Visit visit = walk(root.path());
    std::vector<fs::path> names;
    for (const auto& entry : visit.entries) {
        names.push_back(entry.lexically_relative(root.path()));
    }
    std::sort(names.begin(), names.end());
    // Both links to folders are absent, while a link to a file and a link to nothing are reported
    // as entries.
    EXPECT_EQ(names,
              (std::vector<fs::path>{"dangling", "link-to-file", fs::path("real") / "inside"}));
}

TEST(FolderWalk, AMissingRootYieldsNothingAndIsReported)
{
    TempFolder root;
    const Visit visit = walk(root / "missing");
    EXPECT_TRUE(visit.entries.empty());
    // The root itself is reported like any other folder that cannot be listed, with no exception
    // reaching the caller.
    EXPECT_EQ(visit.unreadable, std::vector<fs::path>{root / "missing"});
}

}  // namespace
}  // namespace quillfen
