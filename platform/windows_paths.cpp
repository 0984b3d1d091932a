// Windows side: the literal form of a path. Win32 path parsing drops dots and
// spaces from the ends of components and turns names such as "NUL" into
// devices; a path given the \\?\ prefix goes to the file system as it is. So
// the prefix goes on every path, and the path under it is made absolute here,
// by joining components, never by GetFullPathNameW, which would have trimmed
// them already.

#include "platform/files.h"
#include "platform/windows_api.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view literal_prefix = LR"(\\?\)";
constexpr std::wstring_view literal_share_prefix = LR"(\\?\UNC\)";

bool starts_with(std::wstring_view text, std::wstring_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Forms Win32 already passes through as they are: the literal one, the NT
// one and the device namespace (\\.\pipe\..., asked for by name).
bool is_passed_through(std::wstring_view path)
{
    return starts_with(path, literal_prefix) || starts_with(path, LR"(\??\)") ||
           starts_with(path, LR"(\\.\)");
}

bool is_drive_letter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

std::wstring current_folder()
{
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (length < folder.size()) {
            folder.resize(length);
            break;
        }
        folder.resize(length);
    }
    // A current folder set in the literal form is read back in it.
    if (starts_with(folder, literal_share_prefix)) {
        return LR"(\\)" + folder.substr(literal_share_prefix.size());
    }
    if (starts_with(folder, literal_prefix)) {
        return folder.substr(literal_prefix.size());
    }
    return folder;
}

// The current folder of one drive ("D:" alone), which Windows keeps for
// drive-relative paths such as "D:notes". GetFullPathNameW of the bare drive
// only looks it up: there is no name of the caller's in it to trim.
std::wstring current_folder_of_drive(wchar_t drive)
{
    const std::wstring bare{drive, L':'};
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(bare.c_str(), static_cast<DWORD>(folder.size()),
                                                folder.data(), nullptr);
        if (length == 0) {
            return bare + L'\\';
        }
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length);
    }
}

// Length of the root of an absolute path with backslashes only: "C:" of
// "C:\...", "\\server\share" of a share; 0 when it has none of these.
std::size_t root_length(std::wstring_view path)
{
    if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        return 2;
    }
    if (starts_with(path, LR"(\\)")) {
        const std::size_t server_end = path.find(L'\\', 2);
        if (server_end == std::wstring_view::npos) {
            return path.size();
        }
        const std::size_t share_end = path.find(L'\\', server_end + 1);
        return share_end == std::wstring_view::npos ? path.size() : share_end;
    }
    return 0;
}

// The absolute path, separators made backslashes, still with "." and "..".
std::wstring absolute_unresolved(std::wstring path)
{
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (root_length(path) != 0) {
        return path;
    }
    if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == L':') {
        return current_folder_of_drive(path[0]) + L'\\' + path.substr(2);
    }
    const std::wstring here = current_folder();
    if (!path.empty() && path[0] == L'\\') {
        return here.substr(0, root_length(here)) + path;
    }
    return here + L'\\' + path;
}

}  // namespace

std::filesystem::path literal_absolute_path(const fs::path& path)
{
    if (is_passed_through(path.native())) {
        return path;
    }
    const std::wstring absolute = absolute_unresolved(path.native());
    const std::size_t root = root_length(absolute);
    // Only the components "." and ".." are resolved, and only as the
    // folders they name; "...", "in." or "sub " are names like any other.
    std::vector<std::wstring_view> components;
    const std::wstring_view rest = std::wstring_view(absolute).substr(root);
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find(L'\\', start), rest.size());
        const std::wstring_view component = rest.substr(start, end - start);
        if (component == L"..") {
            if (!components.empty()) {
                components.pop_back();
            }
        } else if (!component.empty() && component != L".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::wstring result = absolute.substr(0, root);
    for (const std::wstring_view component : components) {
        result += L'\\';
        result += component;
    }
    if (components.empty()) {
        result += L'\\';
    }
    return fs::path(std::move(result));
}

std::wstring win32_path(const fs::path& path)
{
    if (is_passed_through(path.native())) {
        return path.native();
    }
    const std::wstring absolute = literal_absolute_path(path).native();
    if (starts_with(absolute, LR"(\\)")) {
        return std::wstring(literal_share_prefix) + absolute.substr(2);
    }
    return std::wstring(literal_prefix) + absolute;
}

}  // namespace quillfen::platform
