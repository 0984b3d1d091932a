#pragma once
// Keys held with Alt, or with Ctrl alone, are commands: in the password entry
// they never type the character printed on the key. Alt+E with the password
// selected would otherwise replace the whole password with "e" without a
// word, and the next run would encrypt under it.

#include <QObject>

namespace quillfen {

// Installed on an entry: a key held with Alt, Ctrl or the system key reaches
// it without its character, so its own commands (select all, copy, paste,
// undo) still work. Ctrl and Alt together are how Windows reports AltGr ("@",
// "€" and "ł" on German and Polish layouts), which types as usual; X11
// reports AltGr as a modifier of its own, or as none.
class CommandKeysTypeNothing : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillfen
