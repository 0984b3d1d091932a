// The two buttons, driven through scripted dialogs: each reaches its own
// handler with the entry's text as typed, and a whole tree goes out and comes
// back through them, with the progress bar left alone.

#include "cipher/file_cipher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;
using Kind = RecordedBox::Kind;

struct ProgressState {
    int minimum;
    int maximum;
    int value;
    QString text;
    bool operator==(const ProgressState&) const = default;
};

ProgressState state_of(const QProgressBar& bar)
{
    return {bar.minimum(), bar.maximum(), bar.value(), bar.text()};
}

std::ostream& operator<<(std::ostream& out, const ProgressState& state)
{
    return out << state.minimum << ".." << state.maximum << " at " << state.value << " \""
               << state.text.toStdString() << '"';
}

using ButtonOf = QPushButton* ImageEncryptDecryptApp::*;

struct ClickCase {
    const char* name;
    ButtonOf button;
    QString password;
    std::vector<std::string> chooser_titles;
    std::vector<RecordedBox> boxes;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const ClickCase& param, std::ostream* out)
{
    *out << param.name;
}

class ButtonClick : public ::testing::TestWithParam<ClickCase> {};

// Every chooser is cancelled, so the titles asked for show which handler ran
// and that the password, blanks and all, got past the check.
TEST_P(ButtonClick, RunsItsOwnOperationWithThePasswordAsTyped)
{
    const ClickCase& click = GetParam();
    ScriptedDialogs dialogs;
    MainWindowUnderTest window(no_picture, &dialogs);
    QTest::keyClicks(window.app_instance.password_entry, click.password);

    QTest::mouseClick(window.app_instance.*click.button, Qt::LeftButton);

    EXPECT_EQ(dialogs.chooser_titles, click.chooser_titles);
    EXPECT_EQ(dialogs.boxes, click.boxes);
    EXPECT_EQ(window.app_instance.password_entry->text(), click.password);
}

const RecordedBox password_required{Kind::error, "Error", "Password is required!"};

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonClick,
    ::testing::Values(
        ClickCase{
            "encrypt_empty", &ImageEncryptDecryptApp::encrypt_button, "", {}, {password_required}},
        ClickCase{
            "decrypt_empty", &ImageEncryptDecryptApp::decrypt_button, "", {}, {password_required}},
        ClickCase{"encrypt_blank",
                  &ImageEncryptDecryptApp::encrypt_button,
                  " ",
                  {"Select Folder to Encrypt"},
                  {}},
        ClickCase{"decrypt_typed",
                  &ImageEncryptDecryptApp::decrypt_button,
                  "secret",
                  {"Select Folder to Decrypt"},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowButtons, EncryptAndDecryptATreeWithTheProgressBarUntouched)
{
    TempFolder folder;
    const fs::path input = folder / "input";
    fs::create_directories(input / "sub" / "deeper");
    const std::vector<std::pair<fs::path, std::string>> files = {
        {"notes.txt", "a line of notes\n"},
        {fs::path("sub") / "photo.jpg", pattern_bytes(70'000, 3)},
        {fs::path("sub") / "deeper" / "empty", ""},
    };
    for (const auto& [name, content] : files) {
        write_bytes(input / name, content);
    }
    fs::create_directory(folder / "encrypted");
    fs::create_directory(folder / "decrypted");

    ScriptedDialogs dialogs(
        {input, folder / "encrypted", folder / "encrypted", folder / "decrypted"});
    MainWindowUnderTest window(no_picture, &dialogs);
    ImageEncryptDecryptApp& controls = window.app_instance;
    const ProgressState untouched = state_of(QProgressBar());
    ASSERT_EQ(state_of(*controls.progress), untouched);

    // Blanks around it and characters beyond ASCII: used exactly as typed.
    const QString password = QStringLiteral(" Grüße, 世界 ");
    controls.password_entry->setText(password);

    QTest::mouseClick(controls.encrypt_button, Qt::LeftButton);
    EXPECT_EQ(folder_names(folder / "encrypted"),
              (std::vector<std::string>{"empty.enc", "notes.txt.enc", "photo.jpg.enc"}));
    EXPECT_EQ(state_of(*controls.progress), untouched);

    // The key came from the password's UTF-8 bytes, blanks included.
    {
        TempFolder check;
        ScriptedDialogs quiet;
        EXPECT_EQ(decrypt_file(folder / "encrypted" / "photo.jpg.enc", password.toStdString(),
                               check.path(), quiet),
                  FileOutcome::written);
        EXPECT_EQ(read_bytes(check / "photo.jpg"), files[1].second);
    }

    QTest::mouseClick(controls.decrypt_button, Qt::LeftButton);
    for (const auto& [name, content] : files) {
        EXPECT_EQ(read_bytes(folder / "decrypted" / name.filename()), content) << name;
    }
    EXPECT_EQ(folder_names(folder / "decrypted").size(), files.size());

    EXPECT_EQ(dialogs.chooser_titles,
              (std::vector<std::string>{
                  "Select Folder to Encrypt", "Select Output Folder for Encrypted Files",
                  "Select Folder to Decrypt", "Select Output Folder for Decrypted Files"}));
    EXPECT_EQ(dialogs.boxes,
              (std::vector<RecordedBox>{
                  {Kind::information, "Success", "Encryption completed successfully."},
                  {Kind::information, "Success", "Decryption completed successfully."}}));
    EXPECT_EQ(state_of(*controls.progress), untouched);
    EXPECT_EQ(controls.password_entry->text(), password);
}

// A passphrase pasted whole, far beyond the 32,767 characters at which an
// entry stops by default: the key comes from all of it.
TEST(WindowButtons, ALongPastedPassphraseIsUsedWhole)
{
    constexpr qsizetype passphrase_length = 40'000;
    constexpr qsizetype default_entry_limit = 32'767;
    QString passphrase;
    while (passphrase.size() < passphrase_length) {
        passphrase += QStringLiteral("correct horse battery stäple ");
    }
    passphrase.truncate(passphrase_length);

    TempFolder folder;
    fs::create_directories(folder / "input");
    fs::create_directories(folder / "encrypted");
    write_bytes(folder / "input" / "diary.txt", "dear diary");
    ScriptedDialogs dialogs({folder / "input", folder / "encrypted"});
    MainWindowUnderTest window(no_picture, &dialogs);
    QGuiApplication::clipboard()->setText(passphrase);
    window.app_instance.password_entry->paste();
    EXPECT_EQ(window.app_instance.password_entry->text().size(), passphrase_length);

    QTest::mouseClick(window.app_instance.encrypt_button, Qt::LeftButton);
    EXPECT_EQ(dialogs.boxes, (std::vector<RecordedBox>{{Kind::information, "Success",
                                                        "Encryption completed successfully."}}));

    const fs::path sealed = folder / "encrypted" / "diary.txt.enc";
    TempFolder whole;
    TempFolder cut;
    ScriptedDialogs quiet;
    ASSERT_EQ(decrypt_file(sealed, passphrase.toStdString(), whole.path(), quiet),
              FileOutcome::written);
    EXPECT_EQ(read_bytes(whole / "diary.txt"), "dear diary");
    // Cut where the entry used to cut it, the key is another: the padding
    // check fails, or by a rare chance passes over bytes that are not these.
    decrypt_file(sealed, passphrase.left(default_entry_limit).toStdString(), cut.path(), quiet);
    EXPECT_FALSE(fs::exists(cut / "diary.txt") && read_bytes(cut / "diary.txt") == "dear diary");
}

}  // namespace
}  // namespace quillfen::testing
