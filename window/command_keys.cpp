#include "window/command_keys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace quillfen {
namespace {

bool is_command_key(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers held = key.modifiers();
    const bool alt = held.testFlag(Qt::AltModifier);
    const bool control = held.testFlag(Qt::ControlModifier);
    const bool alt_gr = alt && control;
    return (alt || control || held.testFlag(Qt::MetaModifier)) && !alt_gr;
}

}  // namespace

bool CommandKeysTypeNothing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (key.text().isEmpty() || !is_command_key(key)) {
        return QObject::eventFilter(watched, event);
    }
    // The same key without its text: the entry still matches it against its
    // own shortcuts, which go by key and modifiers, but has nothing to insert.
    QKeyEvent without_text(QEvent::KeyPress, key.key(), key.modifiers(), key.nativeScanCode(),
                           key.nativeVirtualKey(), key.nativeModifiers(), QString(),
                           key.isAutoRepeat(), key.count());
    QCoreApplication::sendEvent(watched, &without_text);
    event->setAccepted(without_text.isAccepted());
    return true;
}

}  // namespace quillfen
