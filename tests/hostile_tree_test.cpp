// Trees built to break a walk: 200 levels deep, 10,000 entries in one folder,
// symbolic links that point back up the tree. The walk must finish, enter no
// linked folder, and hold no more than the folders on the current path (with
// their pending subfolders) and the listing of the folder being handled.

#include "folders/folder_operation.h"
#include "folders/folder_walk.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLFEN_HEAP_HIDDEN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLFEN_HEAP_HIDDEN 1
#endif
#endif

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

constexpr int depth = 200;

std::string level_name(int level)
{
    char name[16];
    std::snprintf(name, sizeof name, "level-%03d", level);
    return name;
}

// A chain of `depth` folders below `top`, each holding `files_per_level`
// files and three links: "up" to its parent, "to-top" to `top`, and
// "to-file" to its first file. Returns the folders, outermost first.
std::vector<fs::path> build_deep_tree(const fs::path& top, int files_per_level,
                                      const std::string& file_prefix = "file-")
{
    std::vector<fs::path> folders;
    fs::path folder = top;
    for (int level = 0; level < depth; ++level) {
        folder /= level_name(level);
        fs::create_directory(folder);
        for (int i = 0; i < files_per_level; ++i) {
            write_bytes(folder / (file_prefix + std::to_string(i)), "");
        }
        fs::create_directory_symlink("..", folder / "up");
        fs::create_directory_symlink(top, folder / "to-top");
        fs::create_symlink(file_prefix + "0", folder / "to-file");
        folders.push_back(folder);
    }
    return folders;
}

bool passes_through_link(const fs::path& path)
{
    return std::any_of(path.begin(), path.end(),
                       [](const fs::path& part) { return part == "up" || part == "to-top"; });
}

TEST(HostileTree, DeepTreeWithLinksBackUpIsWalkedOnceWithoutEnteringLinks)
{
    TempFolder top;
    const auto folders = build_deep_tree(top.path(), 1);
    std::set<fs::path> expected;
    for (const auto& folder : folders) {
        expected.insert(folder / "file-0");
        expected.insert(folder / "to-file");
    }

    std::vector<fs::path> visited;
    std::size_t unreadable = 0;
    walk_folder_tree(top.path(), {
                                     .entry =
                                         [&](const WalkedEntry& walked) {
                                             const fs::path& entry = walked.path;
                                             EXPECT_EQ(walked.kind, EntryKind::file) << entry;
                                             // A walk that follows the links would never end: stop
                                             // it here.
                                             ASSERT_FALSE(passes_through_link(entry))
                                                 << "entered a linked folder: " << entry;
                                             visited.push_back(entry);
                                         },
                                     .unreadable_folder = [&](const fs::path&) { ++unreadable; },
                                 });
    EXPECT_EQ(unreadable, 0u);
    EXPECT_EQ(visited.size(), expected.size()) << "each entry once";
    EXPECT_EQ(std::set<fs::path>(visited.begin(), visited.end()), expected);

    // The whole run over it: nothing ends in ".enc", so nothing is selected.
    ScriptedDialogs dialogs({top.path(), top / "level-000"});
    run_folder_operation(folder_decryption, "pw", dialogs);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Decryption completed successfully.");
}

// The walk holds a folder's handle only while it has subfolders left to
// open: a chain 200 deep is walked within a handle limit far below 200.
TEST(HostileTree, DeepTreeIsWalkedWithFewHandles)
{
    TempFolder top;
    const auto folders = build_deep_tree(top.path(), 1);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::size_t files = 0;
    std::vector<fs::path> unreadable;
    walk_folder_tree(
        top.path(),
        {
            .entry = [&](const WalkedEntry&) { ++files; },
            .unreadable_folder = [&](const fs::path& folder) { unreadable.push_back(folder); },
        });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
    EXPECT_EQ(files, 2 * folders.size());
}

TEST(HostileTree, TenThousandEntriesInOneFolder)
{
    TempFolder top;
    constexpr int count = 10'000;
    for (int i = 0; i < count; ++i) {
        write_bytes(top / ("entry-" + std::to_string(i) + ".txt"), "");
    }
    std::set<fs::path> visited;
    std::size_t calls = 0;
    std::size_t unreadable = 0;
    walk_folder_tree(top.path(), {
                                     .entry =
                                         [&](const WalkedEntry& entry) {
                                             ++calls;
                                             visited.insert(entry.name);
                                         },
                                     .unreadable_folder = [&](const fs::path&) { ++unreadable; },
                                 });
    EXPECT_EQ(unreadable, 0u);
    EXPECT_EQ(calls, static_cast<std::size_t>(count));
    ASSERT_EQ(visited.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(*visited.begin(), "entry-0.txt");

    ScriptedDialogs dialogs({top.path(), top.path()});
    run_folder_operation(folder_decryption, "pw", dialogs);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Decryption completed successfully.");
}

std::size_t heap_in_use()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(HostileTree, MemoryHoldsOnlyThePathBeingWalked)
{
#ifdef QUILLFEN_HEAP_HIDDEN
    GTEST_SKIP() << "the heap's use cannot be read under AddressSanitizer";
#endif
    // 200 levels of 50 files: 10,000 files, of which any one folder holds 50.
    constexpr int files_per_level = 50;
    const std::string file_prefix(60, 'f');
    TempFolder top;
    const auto folders = build_deep_tree(top.path(), files_per_level, file_prefix);

    // What the walk may hold at its deepest point, built here to size it: the
    // folders on the path, each with one pending subfolder, and one listing.
    std::size_t allowed = 0;
    {
        const std::size_t before = heap_in_use();
        std::vector<fs::path> path_folders(folders.begin(), folders.end());
        std::vector<fs::path> pending(depth, fs::path(level_name(0)));
        std::vector<fs::path> listing;
        for (int i = 0; i < files_per_level + 1; ++i) {
            listing.push_back(folders.back() / (file_prefix + std::to_string(i)));
        }
        allowed = heap_in_use() - before;
    }

    const std::size_t baseline = heap_in_use();
    std::size_t peak = 0;
    std::size_t calls = 0;
    walk_folder_tree(top.path(), {
                                     .entry =
                                         [&](const WalkedEntry&) {
                                             ++calls;
                                             peak = std::max(peak, heap_in_use() - baseline);
                                         },
                                     .unreadable_folder = {},
                                 });
    ASSERT_EQ(calls, static_cast<std::size_t>(depth * (files_per_level + 1)));
    // Twice the allowance, and room for the open folder's read buffer; a walk
    // that held the whole tree would need some thirty times the allowance.
    EXPECT_LE(peak, 2 * allowed + 128 * 1024)
        << "allowed " << allowed << " bytes for the path and one listing";
}

}  // namespace
}  // namespace quillfen::testing
