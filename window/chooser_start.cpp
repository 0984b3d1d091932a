#include "window/chooser_start.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace quillfen {

QString chooser_start_text(const std::filesystem::path& start_folder)
{
    // The working folder means nothing to a program started from a menu.
    if (start_folder.empty()) {
        return QDir::homePath();
    }
#ifdef _WIN32
    // UTF-16 on both sides; Qt names folders with '/' separators.
    return QDir::fromNativeSeparators(QString::fromStdWString(start_folder.native()));
#else
    // The bytes of the name, decoded as Qt decodes every file name it lists.
    const std::string& bytes = start_folder.native();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

}  // namespace quillfen
