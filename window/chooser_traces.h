#pragma once
// Qt's folder chooser writes what it saw (history, last folder, view) into the
// settings Qt shares among its programs each time it closes
// (qt_shared_settings.h). The program keeps nothing of its own, so whatever a
// chooser writes there is undone as soon as it has closed.

#include "window/qt_shared_settings.h"

#include <QVariantMap>

namespace quillfen {

// Notes the shared settings as they are; put back as they were when it goes,
// down to removing a store, or the place that holds it, that was not there.
// Lives around one chooser, from before it is made until after it is gone.
// Only the chooser's group is put back: what another Qt program writes into
// it while the chooser is open is lost, the rest of the store is left alone.
class ChooserLeavesNoTrace {
public:
    ChooserLeavesNoTrace();
    ~ChooserLeavesNoTrace();
    ChooserLeavesNoTrace(const ChooserLeavesNoTrace&) = delete;
    ChooserLeavesNoTrace& operator=(const ChooserLeavesNoTrace&) = delete;

private:
    qt_shared_settings::Presence before_;
    // The chooser's group as another Qt program left it, when there was a store.
    QVariantMap chooser_values_;
};

}  // namespace quillfen
