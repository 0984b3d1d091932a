#include "window/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace quillfen {
namespace {

// Only Qt Base's catalogue: the program uses no other Qt module with texts.
constexpr QStringView catalogue = u"qtbase";

QString translations_folder()
{
#ifdef _WIN32
    // The program ships Qt's catalogues itself; Qt's own path names the
    // folder Qt was built into, which is not on the user's machine.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
#else
    // The system's Qt, whose catalogues its distribution installs.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

}  // namespace

void install_qt_translations(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    // Tries each of the user's languages in order, and each one's less
    // specific forms (de_AT, then de).
    if (translator->load(QLocale(), catalogue.toString(), QStringLiteral("_"),
                         translations_folder())) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace quillfen
