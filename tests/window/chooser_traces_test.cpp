// The program keeps no state of its own. Through both buttons, Qt's real
// folder choosers open at home and then beside the input, and remember nothing
// from one click to the next; and they leave Qt's shared settings (QtProject:
// a file in the configuration folder, a registry key on Windows) as they found
// them, with nothing new in the configuration and data folders.

#include "modal_script.h"
#include "support/temp_folder.h"
#include "test_in_child.h"
#include "window_fixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// Before the step, the chooser's history holds no folder of `folder`'s but
// the one it has just opened in.
ModalScript::Step remembering_nothing_of(const fs::path& folder, ModalScript::Step step)
{
    return [folder, step](QWidget* modal) {
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            const QString opened_in = chooser->directory().absolutePath();
            for (const QString& visited : chooser->history()) {
                const QString path = QDir::cleanPath(visited);
                EXPECT_TRUE(path == opened_in || !path.startsWith(to_qstring(folder)))
                    << visited.toStdString();
            }
        }
        step(modal);
    };
}

constexpr const char* both_runs_test =
    "RealChoosers.OpenAtHomeThenBesideTheInputAndRememberNothing";

TEST(RealChoosers, OpenAtHomeThenBesideTheInputAndRememberNothing)
{
    TempFolder folder;
    const fs::path input = folder / "photos";
    const fs::path sealed = folder / "sealed";
    const fs::path opened = folder / "opened";
    for (const fs::path& made : {input, sealed, opened}) {
        fs::create_directories(made);
    }
    write_bytes(input / "beach.jpg", pattern_bytes(5000, 9));

    MainWindowUnderTest window(no_picture, nullptr);
    QWidget* app = &window.app;
    window.app_instance.password_entry->setText(QStringLiteral("pw"));
    const QString home = QDir::homePath();
    const QString beside_input = to_qstring(folder.path());
    struct Click {
        QPushButton* button;
        const char* input_title;
        fs::path from;
        const char* output_title;
        fs::path to;
        const char* success_text;
    };
    for (const Click& click : {
             Click{window.app_instance.encrypt_button, "Select Folder to Encrypt", input,
                   "Select Output Folder for Encrypted Files", sealed,
                   "Encryption completed successfully."},
             Click{window.app_instance.decrypt_button, "Select Folder to Decrypt", sealed,
                   "Select Output Folder for Decrypted Files", opened,
                   "Decryption completed successfully."},
         }) {
        click_and_answer(
            click.button,
            {remembering_nothing_of(folder.path(),
                                    choose(click.input_title, click.from, app, home)),
             remembering_nothing_of(folder.path(),
                                    choose(click.output_title, click.to, app, beside_input)),
             expect_box(QMessageBox::Information, "Success", click.success_text, app)});
    }

    EXPECT_EQ(read_bytes(opened / "beach.jpg"), read_bytes(input / "beach.jpg"));
}

// Runs the test above in a program of its own, with its home, configuration
// and data folders in `home`, as a person's session has them.
void run_both_choosers_at_home(const fs::path& home)
{
    run_test_in_child(QString::fromLatin1(both_runs_test),
                      {{QStringLiteral("HOME"), to_qstring(home)},
                       {QStringLiteral("XDG_CONFIG_HOME"), to_qstring(home / ".config")},
                       {QStringLiteral("XDG_DATA_HOME"), to_qstring(home / ".local" / "share")}});
}

#ifdef _WIN32

bool qt_project_key_exists()
{
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QtProject", 0, KEY_READ, &key);
    if (opened == ERROR_SUCCESS) {
        RegCloseKey(key);
    }
    return opened == ERROR_SUCCESS;
}

// What the registry holds of Qt's shared settings: nothing, or the chooser's
// values. Read only when the key is there, since reading creates it.
std::map<std::string, std::string> qt_project_settings()
{
    std::map<std::string, std::string> settings;
    if (!qt_project_key_exists()) {
        return settings;
    }
    QSettings store(QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject\\OrganizationDefaults"),
                    QSettings::NativeFormat);
    for (const QString& key : store.allKeys()) {
        const QVariant value = store.value(key);
        settings[key.toStdString()] =
            (value.canConvert<QString>() ? value.toString() : value.toStringList().join(u'|'))
                .toStdString();
    }
    settings["(the QtProject key)"] = "there";
    return settings;
}

TEST(ChooserTraces, TheRegistryHoldsWhatItHeldBefore)
{
    const bool existed = qt_project_key_exists();
    const auto before = qt_project_settings();
    TempFolder home;
    run_both_choosers_at_home(home.path());
    EXPECT_EQ(qt_project_key_exists(), existed);
    EXPECT_EQ(qt_project_settings(), before);
}

#else

// Every file and folder below `folder`, with each file's content; a store of
// settings by its values, which Qt may write back in another order.
std::map<std::string, std::string> tree_of(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder)) {
        return tree;
    }
    tree["."] = "folder";
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_directory()) {
            tree[name] = "folder";
        } else if (entry.path().extension() == ".conf") {
            QSettings store(to_qstring(entry.path()), QSettings::IniFormat);
            std::string values;
            for (const QString& key : store.allKeys()) {
                values += (key + u'=' + store.value(key).toString() + u'\n').toStdString();
            }
            tree[name] = values;
        } else {
            tree[name] = read_bytes(entry.path());
        }
    }
    return tree;
}

struct HomeCase {
    const char* name;
    bool has_config_folder;
    // QtProject.conf as another Qt program left it; none when empty.
    std::string shared_settings;
};

void PrintTo(const HomeCase& home, std::ostream* out)
{
    *out << home.name;
}

class ChooserTraces : public ::testing::TestWithParam<HomeCase> {};

TEST_P(ChooserTraces, NothingNewInTheConfigurationAndDataFolders)
{
    const HomeCase& given = GetParam();
    TempFolder home;
    const fs::path config = home / ".config";
    const fs::path data = home / ".local" / "share";
    fs::create_directories(data);
    if (given.has_config_folder) {
        fs::create_directories(config);
    }
    if (!given.shared_settings.empty()) {
        write_bytes(config / "QtProject.conf", given.shared_settings);
        write_bytes(data / "notes.txt", "another program's data");
    }
    const auto config_before = tree_of(config);
    const auto data_before = tree_of(data);

    run_both_choosers_at_home(home.path());

    EXPECT_EQ(tree_of(config), config_before);
    EXPECT_EQ(tree_of(data), data_before);
}

INSTANTIATE_TEST_SUITE_P(Homes, ChooserTraces,
                         ::testing::Values(HomeCase{"empty", true, ""},
                                           HomeCase{"without_config_folder", false, ""},
                                           HomeCase{"another_programs_chooser_state", true,
                                                    "[FileDialog]\n"
                                                    "history=file:///srv/shared/scans\n"
                                                    "lastVisited=file:///srv/shared/scans\n"
                                                    "viewMode=List\n"
                                                    "\n"
                                                    "[Qt]\n"
                                                    "filedialog=kept\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under GNOME's look (XDG_CURRENT_DESKTOP=GNOME, Qt's GTK platform theme), as
// on a default Debian GNOME desktop: what a person sees is Qt's own chooser,
// never GTK's, which would list the chosen folders in
// ~/.local/share/recently-used.xbel and keep its state through dconf in
// ~/.config/dconf/user. Run by the test below on an X display.
TEST(ChooserOnGnome, DISABLED_QtsOwnChoosersPickedAndCancelled)
{
    const auto shown_as_qts_own = [](ModalScript::Step step) {
        return [step](QWidget* modal) {
            // A desktop's chooser stands in for the dialog: Qt's widgets stay hidden.
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            EXPECT_TRUE(buttons != nullptr && buttons->isVisible()) << "not Qt's own chooser";
            step(modal);
        };
    };
    TempFolder folder;
    const fs::path input = folder / "photos";
    const fs::path sealed = folder / "sealed";
    fs::create_directories(input);
    fs::create_directories(sealed);
    write_bytes(input / "beach.jpg", "sand");

    MainWindowUnderTest window(no_picture, nullptr);
    QWidget* app = &window.app;
    QPushButton* encrypt = window.app_instance.encrypt_button;
    window.app_instance.password_entry->setText(QStringLiteral("pw"));
    // Each cancel ends the click with no box.
    click_and_answer(encrypt, {shown_as_qts_own(cancel_chooser("Select Folder to Encrypt", app))});
    click_and_answer(encrypt, {shown_as_qts_own(choose("Select Folder to Encrypt", input, app)),
                               cancel_chooser("Select Output Folder for Encrypted Files", app)});
    click_and_answer(
        encrypt, {choose("Select Folder to Encrypt", input, app),
                  shown_as_qts_own(choose("Select Output Folder for Encrypted Files", sealed, app)),
                  expect_box(QMessageBox::Information, "Success",
                             "Encryption completed successfully.", app)});
    EXPECT_EQ(folder_names(sealed), std::vector<std::string>{"beach.jpg.enc"});
}

// The whole scratch home before and after, configuration, data, cache and
// state folders left where the desktop puts them by default.
TEST(ChooserOnGnome, NothingNewInTheHome)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        GTEST_SKIP() << "needs an X display: ctest runs it as WindowOnGnome.NothingNewInTheHome";
    }
    const QString theme = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                          QStringLiteral("/platformthemes/libqgtk3.so");
    if (!QFileInfo::exists(theme)) {
        GTEST_SKIP() << "no " << theme.toStdString()
                     << ": qt6-gtk-platformtheme is not installed (scripts/test installs it)";
    }
    TempFolder home;
    const auto before = tree_of(home.path());
    run_test_in_child(QStringLiteral("ChooserOnGnome.DISABLED_QtsOwnChoosersPickedAndCancelled"),
                      {{QStringLiteral("HOME"), to_qstring(home.path())},
                       {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                       {QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3")},
                       {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")},
                       {QStringLiteral("XDG_CONFIG_HOME"), std::nullopt},
                       {QStringLiteral("XDG_DATA_HOME"), std::nullopt},
                       {QStringLiteral("XDG_CACHE_HOME"), std::nullopt},
                       {QStringLiteral("XDG_STATE_HOME"), std::nullopt}});
    EXPECT_EQ(tree_of(home.path()), before);
}

#endif

}  // namespace
}  // namespace quillfen::testing
