#pragma once
// Qt's own texts in the user's language: the buttons and labels that Qt draws
// itself (the folder chooser's "Look in:", "Choose", "Cancel"; a box's
// "OK"). The program's own texts are not translated; they stay as written.

class QCoreApplication;

namespace quillfen {

// Loads Qt's catalogue (qtbase_<language>.qm) for the system's language into
// `application`, from Qt's translations folder on Linux and from the
// translations folder beside the program on Windows. A language with no
// catalogue, English among them, leaves Qt's texts as they are.
void install_qt_translations(QCoreApplication& application);

}  // namespace quillfen
