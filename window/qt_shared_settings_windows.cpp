#include "window/qt_shared_settings.h"

#include <QSettings>

namespace quillfen::qt_shared_settings {
namespace {

// QSettings creates the key it is opened on as soon as it reads from it, so
// presence is read one level up, from keys that always exist.
constexpr QStringView software_key = u"HKEY_CURRENT_USER\\Software";
// The organisation's own settings, as against those of each of its programs.
constexpr QStringView organisation_defaults = u"OrganizationDefaults";

QString subkey(QStringView key, QStringView name)
{
    return key.toString() + u'\\' + name.toString();
}

QString organisation_key()
{
    return subkey(software_key, organisation);
}

bool has_subkey(QStringView key, QStringView name)
{
    return QSettings(key.toString(), QSettings::NativeFormat)
        .childGroups()
        .contains(name.toString());
}

}  // namespace

QString store_name()
{
    return subkey(organisation_key(), organisation_defaults);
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
        QSettings(software_key.toString(), QSettings::NativeFormat).remove(organisation.toString());
    } else if (!before.store) {
        QSettings(organisation_key(), QSettings::NativeFormat)
            .remove(organisation_defaults.toString());
    }
}

}  // namespace quillfen::qt_shared_settings
