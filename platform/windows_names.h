#pragma once
// Which file names Windows takes, as a rule over the name alone, so that it
// reads (and is tested) the same on every platform. Only the Windows build
// applies it: Linux stores and opens every one of these names.
//
// Names are wide strings: UTF-16 on Windows, UTF-32 on Linux. The rule looks
// only at characters that are one unit in both.

#include <string_view>

namespace quillfen::platform {

// True when `name` holds a character no Windows file name may hold: one of
// < > : " / \ | ? * or a control character (U+0000 to U+001F). A drive that
// stores such names anyway (a Linux driver, Wine) lists them, but Windows
// cannot open them as themselves: a ':' names a stream or a drive, a '\'
// splits the name in two.
bool has_character_windows_refuses(std::wstring_view name) noexcept;

// True when Windows programs cannot create or open a file of this name in
// the ordinary way: a character above, a last character that is a dot or a
// space (Windows drops them from a path), or a reserved device name (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also with the superscript digits
// ¹ ² ³), in any case, alone or before an extension ("nul.tar.gz"), and also
// with spaces before the dot ("con .txt"), as Windows reads them.
bool windows_refuses_as_output(std::wstring_view name) noexcept;

}  // namespace quillfen::platform
