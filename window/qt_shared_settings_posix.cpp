#include "window/qt_shared_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace quillfen::qt_shared_settings {
namespace {

QString holder_name()
{
    return QFileInfo(store_name()).absolutePath();
}

}  // namespace

// Opening the store here only names its file.
QString store_name()
{
    return QSettings(QSettings::UserScope, organisation.toString()).fileName();
}

Presence presence()
{
    return {.holder = QFileInfo(holder_name()).isDir(), .store = QFileInfo::exists(store_name())};
}

void remove_what_was_new(const Presence& before)
{
    if (!before.store) {
        QFile::remove(store_name());
    }
    // Only an empty folder goes: anything else in it is not the chooser's.
    if (!before.holder) {
        QDir().rmdir(holder_name());
    }
}

}  // namespace quillfen::qt_shared_settings
