#pragma once
// The settings that Qt shares among all its programs, under the organisation
// "QtProject": a file in the user's configuration folder, or a key in the
// registry on Windows. Qt's folder chooser writes its history, its last
// folder and its view there each time it closes.

#include <QString>
#include <QStringView>

namespace quillfen::qt_shared_settings {

inline constexpr QStringView organisation = u"QtProject";
// The chooser's own group in the store.
inline constexpr QStringView chooser_group = u"FileDialog";

// The store, named as QSettings opens it in its native format.
QString store_name();

// What of the store exists: the store itself, and what holds it (the user's
// configuration folder; the registry key of the organisation).
struct Presence {
    bool holder = false;
    bool store = false;
};

// Looks without creating anything, as opening the store through QSettings
// would on Windows.
Presence presence();

// Removes whichever of the store and its holder did not exist at `before`.
void remove_what_was_new(const Presence& before);

}  // namespace quillfen::qt_shared_settings
