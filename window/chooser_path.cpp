#include "window/chooser_path.h"

#include <QFile>

namespace quillfen {

std::filesystem::path path_from_chooser_text(const QString& text)
{
#ifdef _WIN32
    // Windows paths are UTF-16, as QString is; going through any 8-bit
    // encoding would lose every character outside the active code page.
    return std::filesystem::path(text.toStdWString());
#else
    // POSIX paths are bytes; Qt's file-name encoding is the one it used to
    // turn those bytes into the text the chooser shows, so it gives them back.
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

}  // namespace quillfen
