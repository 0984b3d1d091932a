// Qt's own texts follow the user's language, from Qt's own catalogues; the
// program's own texts stay as written, in every language.

#include "modal_script.h"
#include "support/temp_folder.h"
#include "test_in_child.h"
#include "window_fixture.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// The German of Qt's chooser, as Qt's German catalogue gives it
// (qtbase_de.qm of qt6-translations-l10n).
struct ChooserLabel {
    QFileDialog::DialogLabel label;
    const char* german;
};
constexpr ChooserLabel german_chooser_labels[] = {
    {QFileDialog::LookIn, "Suchen in:"},
    {QFileDialog::FileName, "Verzeichnis:"},
    {QFileDialog::Accept, "&Auswählen"},
    {QFileDialog::Reject, "Abbrechen"},
};

// Run only by the test below, in a child under a German locale.
TEST(QtLanguage, DISABLED_GermanChooserAroundTheProgramsOwnTexts)
{
    TempFolder folder;
    const fs::path input = folder / "Fotos";
    const fs::path output = folder / "verschlüsselt";
    fs::create_directories(input);
    fs::create_directories(output);
    write_bytes(input / "a.txt", "erste Datei");

    MainWindowUnderTest window(no_picture, nullptr);
    QWidget* app = &window.app;
    const ImageEncryptDecryptApp& controls = window.app_instance;
    EXPECT_EQ(app->windowTitle(), "Quillfen");
    EXPECT_EQ(window.label->text(), "Quillfen");
    EXPECT_EQ(controls.encrypt_button->text(), "Encrypt Folder");
    EXPECT_EQ(controls.decrypt_button->text(), "Decrypt Folder");
    EXPECT_EQ(controls.password_entry->placeholderText(), "Enter password");
    controls.password_entry->setText(QStringLiteral("pw"));

    const auto in_german = [](ModalScript::Step step) {
        return [step](QWidget* modal) {
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                for (const ChooserLabel& label : german_chooser_labels) {
                    EXPECT_EQ(chooser->labelText(label.label), QString::fromUtf8(label.german));
                }
            }
            step(modal);
        };
    };
    click_and_answer(controls.encrypt_button,
                     {in_german(choose("Select Folder to Encrypt", input, app)),
                      in_german(choose("Select Output Folder for Encrypted Files", output, app)),
                      expect_box(QMessageBox::Information, "Success",
                                 "Encryption completed successfully.", app)});
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"a.txt.enc"});
}

TEST(QtLanguage, UnderAGermanLocaleQtSpeaksGermanAndTheProgramAsWritten)
{
#ifndef _WIN32
    const QString catalogue =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFileInfo::exists(catalogue)) {
        GTEST_SKIP() << "no " << catalogue.toStdString()
                     << ": qt6-translations-l10n is not installed (scripts/test installs it)";
    }
#endif
    // LANG alone decides, as on a German desktop; the variables that would
    // override it are removed.
    run_test_in_child(QStringLiteral("QtLanguage.DISABLED_GermanChooserAroundTheProgramsOwnTexts"),
                      {{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")},
                       {QStringLiteral("LANGUAGE"), std::nullopt},
                       {QStringLiteral("LC_ALL"), std::nullopt},
                       {QStringLiteral("LC_MESSAGES"), std::nullopt}});
}

}  // namespace
}  // namespace quillfen::testing
