/*
 * Copies one settings group on construction and writes it back on destruction; whether the store
 * existed beforehand decides between restoring those values and removing what has appeared since.
 */
#include "window/chooser_traces.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace quillfen {

namespace shared = qt_shared_settings;

ChooserLeavesNoTrace::ChooserLeavesNoTrace() : before_(shared::presence())
{
    if (!before_.store) {
        return;
    }
    QSettings store(shared::store_name(), QSettings::NativeFormat);
    store.beginGroup(shared::chooser_group.toString());
    for (const QString& key : store.allKeys()) {
        chooser_values_.insert(key, store.value(key));
    }
}

ChooserLeavesNoTrace::~ChooserLeavesNoTrace()
{
    if (!before_.store) {
        shared::remove_what_was_new(before_);
        return;
    }
    QSettings store(shared::store_name(), QSettings::NativeFormat);
    // Clearing the group first drops keys added since the copy was taken; setValue alone would
    // only overwrite the ones it holds.
    store.remove(shared::chooser_group.toString());
    store.beginGroup(shared::chooser_group.toString());
    for (auto value = chooser_values_.cbegin(); value != chooser_values_.cend(); ++value) {
        store.setValue(value.key(), value.value());
    }
}

}  // namespace quillfen
