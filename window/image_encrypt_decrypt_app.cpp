#include "window/image_encrypt_decrypt_app.h"

#include "cipher/secure_buffer.h"
#include "folders/folder_operation.h"
#include "window/command_keys.h"
#include "window/qt_dialogs.h"
#include "window/row_stack.h"
#include "window/theme.h"
#include "window/window_texts.h"

#include <QByteArray>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <limits>

namespace quillfen {
namespace {

constexpr int label_point_size = 14;
constexpr int entry_width = 250;
constexpr int progress_width = 300;
constexpr int label_padding = 10;
constexpr int entry_padding = 10;
constexpr int progress_padding = 20;
constexpr int button_padding = 10;

// The platform's mnemonics for the two buttons, as their first letters would
// give them, kept off the visible texts: a "&" there would change them.
constexpr QKeyCombination encrypt_shortcut = Qt::ALT | Qt::Key_E;
constexpr QKeyCombination decrypt_shortcut = Qt::ALT | Qt::Key_D;

Dialogs& chosen_dialogs(Dialogs* given, std::unique_ptr<Dialogs>& own, QWidget* root)
{
    if (given != nullptr) {
        return *given;
    }
    own = std::make_unique<QtDialogs>(root);
    return *own;
}

// The entry's text as UTF-8 bytes in a buffer that wipes itself. Qt's own
// temporary copy of the bytes is wiped here; the entry keeps the text as typed.
SecureBuffer password_of(const QLineEdit* entry)
{
    QByteArray utf8 = entry->text().toUtf8();
    SecureBuffer password(std::string_view(utf8.constData(), utf8.size()));
    wipe_memory(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return password;
}

}  // namespace

ImageEncryptDecryptApp::ImageEncryptDecryptApp(QWidget* root, Dialogs* dialogs)
    : root(root),
      password_label(new QLabel(texts::password_label.toString(), root)),
      password_entry(new QLineEdit(root)),
      progress(new QProgressBar(root)),
      encrypt_button(new QPushButton(texts::encrypt_button.toString(), root)),
      decrypt_button(new QPushButton(texts::decrypt_button.toString(), root)),
      dialogs_(chosen_dialogs(dialogs, own_dialogs_, root)),
      runs_(root, {encrypt_button, decrypt_button})
{
    password_label->setFont(label_font(label_point_size));
    set_label_colours(password_label, Qt::white, Qt::transparent);
    add_row(root, password_label, label_padding);
    // Screen readers read the label with the entry.
    password_label->setBuddy(password_entry);

    password_entry->setEchoMode(QLineEdit::Password);
    // A pasted passphrase is used whole: the entry's default limit would cut
    // it at 32,767 characters without a word.
    password_entry->setMaxLength(std::numeric_limits<int>::max());
    password_entry->setPlaceholderText(texts::password_hint.toString());
    password_entry->setAccessibleName(texts::password_accessible_name.toString());
    password_entry->setFixedWidth(entry_width);
    password_entry->installEventFilter(new CommandKeysTypeNothing(password_entry));
    add_row(root, password_entry, entry_padding);

    // Shown at its initial state for good: no operation reports progress.
    progress->setFixedWidth(progress_width);
    progress->setAccessibleName(texts::progress_accessible_name.toString());
    add_row(root, progress, progress_padding);

    // Return and Enter press a focused button, as Space does.
    encrypt_button->setAutoDefault(true);
    decrypt_button->setAutoDefault(true);
    encrypt_button->setShortcut(QKeySequence(encrypt_shortcut));
    decrypt_button->setShortcut(QKeySequence(decrypt_shortcut));
    add_row(root, encrypt_button, button_padding);
    add_row(root, decrypt_button, button_padding);

    QObject::connect(encrypt_button, &QPushButton::clicked, encrypt_button,
                     [this] { encrypt_folder(); });
    QObject::connect(decrypt_button, &QPushButton::clicked, decrypt_button,
                     [this] { decrypt_folder(); });
}

ImageEncryptDecryptApp::~ImageEncryptDecryptApp() = default;

void ImageEncryptDecryptApp::encrypt_folder()
{
    run(folder_encryption);
}

void ImageEncryptDecryptApp::decrypt_folder()
{
    run(folder_decryption);
}

void ImageEncryptDecryptApp::run(const FolderOperation& operation)
{
    runs_.run(
        [&] { run_folder_operation(operation, password_of(password_entry).view(), dialogs_); });
}

}  // namespace quillfen
