#include "window/chooser_path.h"

#include <QFile>

#ifdef _WIN32
#include "platform/files.h"
#endif

namespace quillfen {

std::filesystem::path path_from_chooser_text(const QString& text)
{
#ifdef _WIN32
    // Windows paths are UTF-16, as QString is; going through any 8-bit
    // encoding would lose every character outside the active code page.
    // Qt's choosers answer with '/' separators, the core joins names on with
    // backslashes: without this, a box would show a path with both. The
    // folder is taken as written: a chosen "in." is "in.", never the "in"
    // that Win32's own path parsing would make of it, and a relative answer
    // is joined to the current folder by components.
    return platform::literal_absolute_path(std::filesystem::path(text.toStdWString()));
#else
    // POSIX paths are bytes; Qt's file-name encoding is the one it used to
    // turn those bytes into the text the chooser shows, so it gives them back.
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

}  // namespace quillfen
