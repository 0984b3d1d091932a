#include "window/qt_shared_settings.h"

#include <QSettings>

namespace quillfen::qt_shared_settings {
namespace {

// QSettings creates the key it is opened on as soon as it reads from it, so
// presence is read one level up, from keys that always exist.
const QString software_key = QStringLiteral("HKEY_CURRENT_USER\\Software");
// The organisation's own settings, as against those of each of its programs.
constexpr QStringView organisation_defaults = u"OrganizationDefaults";

QString organisation_key()
{
    return software_key + u'\\' + organisation;
}

bool has_subkey(const QString& key, QStringView name)
{
    return QSettings(key, QSettings::NativeFormat).childGroups().contains(name.toString());
}

}  // namespace

QString store_name()
{
    return organisation_key() + u'\\' + organisation_defaults;
}

Presence presence()
{
    Presence now;
    now.holder = has_subkey(software_key, organisation);
    now.store = now.holder && has_subkey(organisation_key(), organisation_defaults);
    return now;
}

// QSettings removes a key with everything below it.
void remove_what_was_new(const Presence& before)
{
    if (!before.holder) {
        QSettings(software_key, QSettings::NativeFormat).remove(organisation.toString());
    } else if (!before.store) {
        QSettings(organisation_key(), QSettings::NativeFormat)
            .remove(organisation_defaults.toString());
    }
}

}  // namespace quillfen::qt_shared_settings
