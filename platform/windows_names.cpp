#include "platform/windows_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillfen::platform {
namespace {

constexpr std::wstring_view refused_characters = L"<>:\"/\\|?*";

wchar_t ascii_upper(wchar_t c) noexcept
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool equals_ignoring_ascii_case(std::wstring_view text, std::wstring_view upper) noexcept
{
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](wchar_t a, wchar_t b) { return ascii_upper(a) == b; });
}

// COM and LPT take one digit: 1 to 9, or the superscripts that Windows also
// counts as digits (U+00B9, U+00B2, U+00B3). COM0 and LPT0 are ordinary names.
bool is_port_digit(wchar_t c) noexcept
{
    return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

// Windows reads a device name in the part before the first dot, with the
// spaces at its end left out: "CON", "con.txt" and "Con .log" all name the
// console.
bool is_device_name(std::wstring_view name) noexcept
{
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') {
        base.remove_suffix(1);
    }
    constexpr std::array<std::wstring_view, 4> devices = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (std::any_of(devices.begin(), devices.end(), [&](std::wstring_view device) {
            return equals_ignoring_ascii_case(base, device);
        })) {
        return true;
    }
    return base.size() == 4 &&
           (equals_ignoring_ascii_case(base.substr(0, 3), L"COM") ||
            equals_ignoring_ascii_case(base.substr(0, 3), L"LPT")) &&
           is_port_digit(base[3]);
}

}  // namespace

bool has_character_windows_refuses(std::wstring_view name) noexcept
{
    return std::any_of(name.begin(), name.end(), [](wchar_t c) {
        return static_cast<std::uint32_t>(c) < 0x20 ||
               refused_characters.find(c) != std::wstring_view::npos;
    });
}

bool windows_refuses_as_output(std::wstring_view name) noexcept
{
    return has_character_windows_refuses(name) ||
           (!name.empty() && (name.back() == L'.' || name.back() == L' ')) || is_device_name(name);
}

}  // namespace quillfen::platform
