// The rule for the names Windows takes, run on every platform: the names an
// output may not have on Windows, and the characters no listed name may hold
// there.

#include "platform/windows_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillfen {
namespace {

using platform::has_character_windows_refuses;
using platform::windows_refuses_as_output;

struct NameCase {
    std::wstring name;
    bool refused_as_output;
    bool refused_character;
};

std::string shown(const std::wstring& name)
{
    std::string text;
    for (const wchar_t c : name) {
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text;
}

// The reserved characters and device names are those of Microsoft's "Naming
// Files, Paths, and Namespaces" (learn.microsoft.com/windows/win32/fileio/
// naming-a-file); a name ending in a dot or a space is what Win32 path
// parsing trims.
TEST(WindowsNameRule, RefusesWhatWindowsProgramsCannotOpenAndNothingElse)
{
    const std::vector<NameCase> cases = {
        // Ordinary names, and near misses of the rules below.
        {L"notes", false, false},
        {L"notes.txt", false, false},
        {L".hidden", false, false},
        {L" leading space", false, false},
        {L"a.b.c", false, false},
        {L"notes..enc", false, false},
        {L"\u00E9t\u00E9 \u6587\u4EF6", false, false},
        {L"CONSOLE", false, false},
        {L"icon.txt", false, false},
        {L"nul_file", false, false},
        {L"COM10", false, false},
        {L"COM0", false, false},
        {L"LPT", false, false},
        {L"COM\u2074", false, false},  // superscript four: not a port
        {L"x.con", false, false},
        {L"aux-notes.txt", false, false},
        // A dot or a space at the end.
        {L"notes.", true, false},
        {L"notes ", true, false},
        {L"in.", true, false},
        {L"sub. ", true, false},
        {L"...", true, false},
        // Device names, in any case, with an extension, with spaces before it.
        {L"CON", true, false},
        {L"con", true, false},
        {L"PRN.txt", true, false},
        {L"aux.txt", true, false},
        {L"nul.tar.gz", true, false},
        {L"Nul .txt", true, false},
        {L"COM1.log", true, false},
        {L"com9", true, false},
        {L"lpt9", true, false},
        {L"LPT1.enc", true, false},
        {L"COM\u00B9", true, false},
        {L"lpt\u00B2.txt", true, false},
        {L"Com\u00B3", true, false},
        // Characters no Windows name holds.
        {L"z:x.txt", true, true},
        {L"back\\slash.txt", true, true},
        {L"a/b", true, true},
        {L"what?.txt", true, true},
        {L"star*", true, true},
        {L"x<y>z", true, true},
        {L"say \"hi\"", true, true},
        {L"a|b", true, true},
        {std::wstring(L"tab\there"), true, true},
        {std::wstring(L"line\nbreak"), true, true},
        {std::wstring(L"nul\0byte", 8), true, true},
        {std::wstring(L"\x1F"), true, true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(shown(c.name));
        EXPECT_EQ(windows_refuses_as_output(c.name), c.refused_as_output);
        EXPECT_EQ(has_character_windows_refuses(c.name), c.refused_character);
    }
}

}  // namespace
}  // namespace quillfen
