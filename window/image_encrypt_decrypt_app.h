#pragma once
// The controls below the heading (rows 3 to 7 of the main window) and the two
// button handlers. The widgets belong to the window's widget tree; this object
// only refers to them and must not outlive the window.

#include "dialogs/dialogs.h"
#include "window/one_run_at_a_time.h"

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quillfen {

struct FolderOperation;

// In the program's namespace, like every other class of it: the file names
// the core's types as they are, without a prefix on each, and the class's
// name cannot meet one from Qt or a test's own.
class ImageEncryptDecryptApp {
public:
    // Adds the rows to `root`. Boxes and choosers go through `dialogs`, or,
    // when it is null, through Qt's own, modal over `root`.
    explicit ImageEncryptDecryptApp(QWidget* root, Dialogs* dialogs = nullptr);
    ~ImageEncryptDecryptApp();
    // The buttons call back into this object, so it stays where it was made.
    ImageEncryptDecryptApp(const ImageEncryptDecryptApp&) = delete;
    ImageEncryptDecryptApp& operator=(const ImageEncryptDecryptApp&) = delete;

    // Each runs one folder operation to its end. Called while a run is going
    // (by an event the window handles mid-run), they do nothing.
    void encrypt_folder();
    void decrypt_folder();

    QWidget* root;
    QLabel* password_label;
    QLineEdit* password_entry;
    QProgressBar* progress;
    QPushButton* encrypt_button;
    QPushButton* decrypt_button;

private:
    void run(const FolderOperation& operation);

    std::unique_ptr<Dialogs> own_dialogs_;
    Dialogs& dialogs_;
    OneRunAtATime runs_;
};

}  // namespace quillfen
