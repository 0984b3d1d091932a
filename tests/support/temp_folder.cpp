/*
 * Creates a randomly named folder that its object deletes on destruction, and offers stateless
 * helpers to read, write, generate and list test content.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quillfen::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path(), "quillfen-test") {}

TempFolder::TempFolder(const fs::path& base, const std::string& prefix)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / (prefix + "-" + std::to_string(entropy()));
        // False means the folder already exists: the loop draws another number, so the destructor
        // never deletes a folder this object did not create.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Tests may leave folders without write permission behind.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator enters a folder on the next increment, so access granted here comes in
        // time. Links are left out because permissions() would follow them to a target that may
        // lie elsewhere.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_bytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string pattern_bytes(std::size_t size, unsigned seed)
{
    // The size is part of the seed, so lengths 10 and 11 with seed 1 start from 7929 and 7930 and
    // yield unrelated bytes.
    std::mt19937 generator(seed * 7919u + static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

std::vector<std::string> folder_names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in an unspecified order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quillfen::testing
