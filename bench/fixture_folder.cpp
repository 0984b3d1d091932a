/*
 * Builds a folder of plain files and encrypts them with the program's own folder operation, all on
 * the first call of folder(). The other path getters go through that call too, so a benchmark
 * should make it before its watch starts. Later calls return the same folder.
 */
#include "bench/fixture_folder.h"

#include "bench/benchmarks.h"
#include "folders/folder_operation.h"
#include "support/scripted_dialogs.h"

#include <cstdio>
#include <stdexcept>

namespace quillfen::bench {

namespace fs = std::filesystem;

FixtureFolder::FixtureFolder(fs::path base, std::string name, std::size_t count, std::size_t size)
    : base_(std::move(base)), name_(std::move(name)), count_(count), size_(size)
{
}

const fs::path& FixtureFolder::folder()
{
    if (!folder_) {
        folder_.emplace(base_, "quillfen-bench-" + name_);
        const fs::path plain = folder_->path() / "plain";
        const fs::path encrypted = folder_->path() / "encrypted";
        fs::create_directory(plain);
        for (std::size_t i = 0; i < count_; ++i) {
            // The longest name, with a 20-digit index, takes 30 characters and the terminator, so
            // 32 is enough.
            char name[32];
            std::snprintf(name, sizeof name, "photo_%05zu.jpg", i);
            write_fixture_file(plain / name, size_, static_cast<unsigned>(i));
        }
        fs::create_directory(encrypted);
        testing::ScriptedDialogs dialogs({plain, encrypted});
        const RunCounts counts = run_folder_operation(folder_encryption, password, dialogs);
        // The written count is compared as well, so that a run that passed over some files is not
        // accepted.
        if (!counts.all_done() || counts.written != count_) {
            throw std::runtime_error("cannot encrypt the fixture files in " + name_);
        }
        flush_file_systems();
    }
    return folder_->path();
}

}  // namespace quillfen::bench
