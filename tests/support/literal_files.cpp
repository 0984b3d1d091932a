/*
 * Handles files through the wide Win32 calls, with each path passed through literal() just before
 * use. put relies on make_folders for the parents, and remove_tree walks down by the names that
 * names_in returns. Paths stay unprefixed between these functions.
 */
#include "support/literal_files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <stdexcept>

namespace quillfen::testing {

namespace fs = std::filesystem;

namespace {

std::wstring literal(const fs::path& absolute)
{
    // The prefix also turns off the conversion of '/', so separators must be backslashes
    // beforehand: C:/t/a. becomes \\?\C:\t\a. with its final dot kept.
    return LR"(\\?\)" + fs::path(absolute).make_preferred().native();
}

}  // namespace

fs::path at(const fs::path& base, std::wstring_view relative)
{
    // Joined as text because the path operator / would parse the name: one starting like "c:"
    // could replace the base.
    std::wstring path = base.native() + L'\\';
    for (const wchar_t c : relative) {
        path += c == L'/' ? L'\\' : c;
    }
    return fs::path(std::move(path));
}

fs::path deep_below(const fs::path& base)
{
    // The names and their separators come to 100 + 1 + 100 + 1 + 60 = 262 characters, past 260
    // whatever the base.
    return at(base, std::wstring(100, L'a') + L'/' + std::wstring(100, L'b') + L'/' +
                        std::wstring(60, L'c'));
}

void make_folders(const fs::path& folder)
{
    // The search starts after "C:\", so C:\a\b makes C:\a first and then, when no separator is
    // left, the whole path. Folders that already exist just make their call fail, and the loop
    // goes on.
    const std::wstring path = fs::path(folder).make_preferred().native();
    // From the first folder below the drive's root down.
    for (std::size_t end = path.find(L'\\', 3);; end = path.find(L'\\', end + 1)) {
        ::CreateDirectoryW(literal(path.substr(0, end)).c_str(), nullptr);
        if (end == std::wstring::npos) {
            break;
        }
    }
}

void put(const fs::path& path, std::string_view bytes)
{
    make_folders(path.parent_path());
    const HANDLE file = ::CreateFileW(literal(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + path.string() + ": error " +
                                 std::to_string(::GetLastError()));
    }
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    // A short write counts as a failure too.
    if (!ok || written != bytes.size()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string take(const fs::path& path)
{
    const HANDLE file = ::CreateFileW(literal(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(cannot open: error " + std::to_string(::GetLastError()) + ")";
    }
    // One read of at most 65536 bytes; the string is then cut to what arrived.
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

std::vector<std::wstring> names_in(const fs::path& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((literal(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void remove_tree(const fs::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(literal(path).c_str());
    // A path that is not there is no error, so cleaning up twice does no harm.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(literal(path).c_str());
        return;
    }
    // Children go first, since RemoveDirectoryW takes only an empty folder. names_in has closed
    // its search by the time the first entry is deleted.
    for (const std::wstring& name : names_in(path)) {
        remove_tree(fs::path(path.native() + L'\\' + name));
    }
    ::RemoveDirectoryW(literal(path).c_str());
}

}  // namespace quillfen::testing
