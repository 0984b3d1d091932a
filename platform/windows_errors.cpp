#include "platform/windows_errors.h"

#include "platform/display_path.h"

#include <algorithm>
#include <string>

namespace quillfen::platform {
namespace {

namespace fs = std::filesystem;

// For a code the system has no text for.
constexpr std::string_view unknown_error_prefix = "system error ";

// The system's text in UTF-8, for the message boxes: the standard library's
// system_category would give it in the ANSI code page, which is not UTF-8
// and may lose characters.
class WindowsCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }

    std::string message(int code) const override
    {
        wchar_t* text = nullptr;
        // FORMAT_MESSAGE_IGNORE_INSERTS: some texts hold %1 placeholders that
        // there are no arguments for.
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring wide(text ? text : L"", length);
        ::LocalFree(text);
        // The texts end in a line break that has no place in a box.
        while (!wide.empty() &&
               (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
            wide.pop_back();
        }
        if (wide.empty()) {
            return std::string(unknown_error_prefix) + std::to_string(static_cast<DWORD>(code));
        }
        return utf8_from_wide(wide);
    }

    std::error_condition default_error_condition(int code) const noexcept override
    {
        // Lets callers compare with std::errc as they would a system_category code.
        return std::system_category().default_error_condition(code);
    }

private:
    static std::string utf8_from_wide(const std::wstring& wide)
    {
        const int wide_length = static_cast<int>(wide.size());
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0,
                                               nullptr, nullptr);
        std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, out.data(), size, nullptr,
                              nullptr);
        return out;
    }
};

}  // namespace

const std::error_category& windows_category()
{
    static const WindowsCategory category;
    return category;
}

[[noreturn]] void throw_windows_error(DWORD error, std::string_view doing, const fs::path& path)
{
    throw std::system_error(static_cast<int>(error), windows_category(),
                            std::string(doing) + " " + display_path(path));
}

bool is_exists_error(DWORD error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool is_refused_name_error(DWORD error)
{
    return error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME;
}

}  // namespace quillfen::platform
