// The Windows side of the file layer, where it differs from POSIX: the
// publish that never replaces, paths beyond 260 characters, names outside the
// basic plane, refusing what is not a disk file, and the system's own failure
// text in UTF-8.

#include "cipher/file_cipher.h"
#include "platform/display_path.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using platform::InputFile;
using platform::OutputExists;
using platform::OutputFile;
using platform::win32_path;
using testing::RecordedBox;
using testing::ScriptedDialogs;
using testing::TempFolder;

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whole-file reads and writes that work at any path length.
std::string read_at(const fs::path& path)
{
    return testing::read_bytes(win32_path(path));
}
void write_at(const fs::path& path, std::string_view bytes)
{
    testing::write_bytes(win32_path(path), bytes);
}

// The names in a folder as the UTF-16 they are, sorted.
std::vector<std::wstring> wide_names(const fs::path& folder)
{
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(win32_path(folder))) {
        names.push_back(entry.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The system's text for a code, as a test sees it: FormatMessageW, trimmed,
// then made UTF-8 by the standard library rather than by the code under test.
std::string system_text(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", length);
    ::LocalFree(text);
    while (!wide.empty() && std::wstring_view(L"\r\n ").find(wide.back()) != std::wstring::npos) {
        wide.pop_back();
    }
    const std::u8string utf8 = fs::path(wide).u8string();
    return std::string(utf8.begin(), utf8.end());
}

bool has_non_ascii(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

// --- Publishing never replaces --------------------------------------------

struct Obstacle {
    const char* what;
    // Puts something at `final_path` (named in whatever case it likes).
    std::function<void(const fs::path& final_path)> place;
    // True while what was placed is still there and unchanged.
    std::function<bool(const fs::path& final_path)> unchanged;
};

const std::vector<Obstacle>& obstacles()
{
    static const std::vector<Obstacle> all = {
        {"a file of the same name", [](const fs::path& p) { write_at(p, "already here"); },
         [](const fs::path& p) { return read_at(p) == "already here"; }},
        {"a file whose name differs only in case",
         [](const fs::path& p) { write_at(p.parent_path() / L"REPORT.TXT", "upper case"); },
         [](const fs::path& p) {
             return read_at(p.parent_path() / L"REPORT.TXT") == "upper case";
         }},
        {"a read-only file",
         [](const fs::path& p) {
             write_at(p, "read only");
             ::SetFileAttributesW(win32_path(p).c_str(), FILE_ATTRIBUTE_READONLY);
         },
         [](const fs::path& p) { return read_at(p) == "read only"; }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }},
    };
    return all;
}

TEST(WindowsPublish, WritesTheFileAndLeavesNothingElse)
{
    TempFolder folder;
    const fs::path final_path = folder / L"report.txt";
    {
        OutputFile output(final_path);
        // The temporary is beside the final name.
        EXPECT_EQ(wide_names(folder.path()).size(), 1u);
        output.write_all(bytes_of("fresh content"));
        output.publish();
    }
    EXPECT_EQ(read_at(final_path), "fresh content");
    EXPECT_EQ(wide_names(folder.path()), std::vector<std::wstring>{L"report.txt"});
}

TEST(WindowsPublish, NeverReplacesWhatTookTheNameMeanwhile)
{
    for (const Obstacle& obstacle : obstacles()) {
        SCOPED_TRACE(obstacle.what);
        TempFolder folder;
        const fs::path final_path = folder / L"report.txt";
        const std::vector<std::wstring> before_publish = [&] {
            OutputFile output(final_path);
            output.write_all(bytes_of("new content"));
            obstacle.place(final_path);
            const auto names = wide_names(folder.path());
            EXPECT_THROW(output.publish(), OutputExists);
            return names;
        }();
        EXPECT_TRUE(obstacle.unchanged(final_path));
        // The temporary was there until the publish failed, and is gone now.
        EXPECT_EQ(before_publish.size(), 2u);
        EXPECT_EQ(wide_names(folder.path()).size(), 1u);
        // A read-only file could not be removed with the folder.
        ::SetFileAttributesW(win32_path(final_path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(WindowsPublish, OfTwoWritersOfOneNameOnlyTheFirstPublishes)
{
    TempFolder folder;
    const fs::path final_path = folder / L"report.txt";
    OutputFile first(final_path);
    OutputFile second(final_path);
    // Each has a temporary of its own.
    EXPECT_EQ(wide_names(folder.path()).size(), 2u);
    first.write_all(bytes_of("first"));
    second.write_all(bytes_of("second"));
    first.publish();
    EXPECT_THROW(second.publish(), OutputExists);
    EXPECT_EQ(read_at(final_path), "first");
}

TEST(WindowsPublish, ADanglingLinkAtTheNameCountsAsSomething)
{
    TempFolder folder;
    const fs::path link = folder / L"link.enc";
    ::CreateSymbolicLinkW(link.c_str(), (folder / L"nowhere").c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Without developer mode or the privilege, and under Wine, no link is made
    // (Wine may even claim success): look for the name itself.
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(link.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    ::FindClose(search);
    EXPECT_TRUE(platform::something_exists_at(link));
    EXPECT_FALSE(platform::something_exists_at(folder / L"nowhere"));
}

// Another program (a virus scanner, a backup tool) that opens the finished
// temporary without sharing deletion keeps it from being removed: discard()
// says which temporary stays, in the system's words, and it does stay.
TEST(WindowsPublish, DiscardNamesATemporaryThatCannotBeRemoved)
{
    TempFolder folder;
    std::optional<OutputFile> output(std::in_place, folder / L"report.txt");
    output->write_all(bytes_of("whole content"));
    output->make_durable();
    const auto names = wide_names(folder.path());
    ASSERT_EQ(names.size(), 1u);
    const fs::path temporary = folder / names.front();
    const HANDLE reader =
        ::CreateFileW(win32_path(temporary).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const std::optional<std::system_error> left = output->discard();
    output.reset();
    ::CloseHandle(reader);
    ASSERT_TRUE(left.has_value()) << "the temporary was removed while held open";
    EXPECT_EQ(left->code().value(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(std::string(left->what()),
              "the temporary file " + display_path(temporary) +
                  " could not be removed: " + system_text(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(wide_names(folder.path()), names);
}

// --- Paths -------------------------------------------------------------------

// Every path goes to Win32 in the literal form, made absolute by joining
// components: Win32's own parsing (GetFullPathNameW) would drop the dots and
// spaces at the ends of names and read "NUL" as the device.
TEST(WindowsPaths, EveryPathTakesTheLiteralFormWithItsNamesAsWritten)
{
    const std::wstring long_part(300, L'x');
    const std::wstring here = fs::current_path().native();
    const std::wstring drive = here.substr(0, 2);
    struct Case {
        std::wstring given;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {LR"(C:\short\name.txt)", LR"(\\?\C:\short\name.txt)"},
        {LR"(C:\in.\notes.)", LR"(\\?\C:\in.\notes.)"},
        {LR"(C:\sub \notes )", LR"(\\?\C:\sub \notes )"},
        {LR"(C:\in\NUL)", LR"(\\?\C:\in\NUL)"},
        {LR"(C:\in\...\x)", LR"(\\?\C:\in\...\x)"},
        {LR"(C:\)", LR"(\\?\C:\)"},
        {LR"(C:\a\..\..\b)", LR"(\\?\C:\b)"},
        {LR"(C:\)" + long_part, LR"(\\?\C:\)" + long_part},
        {LR"(C:/a/../)" + long_part + LR"(/./f.txt)", LR"(\\?\C:\)" + long_part + LR"(\f.txt)"},
        {LR"(C:\a\\b\)", LR"(\\?\C:\a\b)"},
        {LR"(\\server\share\in.)", LR"(\\?\UNC\server\share\in.)"},
        {LR"(//server/share/)" + long_part, LR"(\\?\UNC\server\share\)" + long_part},
        {LR"(\\?\C:\)" + long_part + LR"(\..)", LR"(\\?\C:\)" + long_part + LR"(\..)"},
        {LR"(\\.\pipe\name)", LR"(\\.\pipe\name)"},
        {LR"(relative\in.)", LR"(\\?\)" + here + LR"(\relative\in.)"},
        {LR"(.\in.\..\notes )", LR"(\\?\)" + here + LR"(\notes )"},
        {L"NUL", LR"(\\?\)" + here + LR"(\NUL)"},
        {LR"(\rooted\x.)", LR"(\\?\)" + drive + LR"(\rooted\x.)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32_path(c.given), c.expected) << fs::path(c.given).string();
    }
    // The chooser's answer takes the same form, without the prefix.
    EXPECT_EQ(platform::literal_absolute_path(LR"(in.\sub )").native(), here + LR"(\in.\sub )");
}

TEST(WindowsPaths, FilesBeyond260CharactersEncryptAndDecrypt)
{
    TempFolder folder;
    fs::path deep = folder.path();
    for (wchar_t letter : {L'a', L'b', L'c'}) {
        deep /= std::wstring(100, letter);
        ASSERT_TRUE(::CreateDirectoryW(win32_path(deep).c_str(), nullptr)) << ::GetLastError();
    }
    const fs::path sealed = deep / L"sealed";
    const fs::path restored = deep / L"restored";
    ASSERT_TRUE(::CreateDirectoryW(win32_path(sealed).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(win32_path(restored).c_str(), nullptr));
    const fs::path source = deep / L"notes.txt";
    ASSERT_GT(source.native().size(), 300u);
    const std::string content = testing::pattern_bytes(70'000);
    write_at(source, content);

    ScriptedDialogs dialogs;
    EXPECT_EQ(encrypt_file(source, "pw", sealed, dialogs), FileOutcome::written);
    EXPECT_TRUE(platform::something_exists_at(sealed / L"notes.txt.enc"));
    EXPECT_EQ(decrypt_file(sealed / L"notes.txt.enc", "pw", restored, dialogs),
              FileOutcome::written);
    EXPECT_EQ(read_at(restored / L"notes.txt"), content);
    EXPECT_EQ(encrypt_file(source, "pw", sealed, dialogs), FileOutcome::exists);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "File Exists");

    // The folder's own clean-up may stop at the length limit.
    std::error_code ignored;
    fs::remove_all(win32_path(folder / std::wstring(100, L'a')), ignored);
}

TEST(WindowsNames, CharactersOutsideTheBasicPlaneSurviveEncryptionAndDecryption)
{
    TempFolder input;
    TempFolder sealed;
    TempFolder restored;
    // U+1F510 and U+1D11E are surrogate pairs in UTF-16.
    const std::wstring name = L"\U0001F510 Tagebuch \U0001D11E.txt";
    write_at(input / name, "entry");

    ScriptedDialogs dialogs;
    EXPECT_EQ(encrypt_file(input / name, "pw", sealed.path(), dialogs), FileOutcome::written);
    EXPECT_EQ(wide_names(sealed.path()), std::vector<std::wstring>{name + L".enc"});
    EXPECT_EQ(decrypt_file(sealed / (name + L".enc"), "pw", restored.path(), dialogs),
              FileOutcome::written);
    EXPECT_EQ(wide_names(restored.path()), std::vector<std::wstring>{name});
    EXPECT_EQ(read_at(restored / name), "entry");

    // The box names the file in UTF-8.
    EXPECT_EQ(encrypt_file(input / name, "pw", sealed.path(), dialogs), FileOutcome::exists);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const std::string expected_tail = "\\\xF0\x9F\x94\x90 Tagebuch \xF0\x9D\x84\x9E.txt.enc";
    EXPECT_TRUE(dialogs.boxes[0].text.ends_with(expected_tail)) << dialogs.boxes[0].text;
}

TEST(WindowsNames, DisplayPathIsUtf8EvenForBrokenUtf16)
{
    struct Case {
        std::wstring name;
        std::string shown;
    };
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
    const wchar_t high = L'\xD83D';
    const wchar_t low = L'\xDD10';
    const std::vector<Case> cases = {
        {L"plain", "plain"},
        {L"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {L"\U0001F510", "\xF0\x9F\x94\x90"},
        {std::wstring{high, low}, "\xF0\x9F\x94\x90"},
        // NTFS allows surrogates without their partners.
        {std::wstring{L'a', high, L'b'}, "a" + replacement + "b"},
        {std::wstring{low, L'z'}, replacement + "z"},
        {std::wstring{L'e', high}, "e" + replacement},
        {std::wstring{low, high}, replacement + replacement},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_path(c.name), c.shown);
    }
}

// --- What is refused, and how failures read ------------------------------------

// An output name that Windows programs cannot use is refused before anything
// is created, in one text naming the file. (A ':' is no row here: joined to
// a folder by std::filesystem it makes a drive, which the walk never does.)
TEST(WindowsNames, AnOutputNameWindowsCannotUseIsRefusedBeforeAnythingIsCreated)
{
    TempFolder folder;
    for (const wchar_t* name : {L"what?.txt", L"x<y>.txt", L"a|b.txt", L"star*.txt", L"say \"hi\"",
                                L"tab\tname", L"notes.", L"notes ", L"CON", L"aux.txt",
                                L"nul.tar.gz", L"COM1.log", L"lpt9", L"COM\u00B9.txt"}) {
        const fs::path refused = folder / name;
        try {
            OutputFile output(refused);
            ADD_FAILURE() << "created " << refused.string();
        } catch (const std::system_error& failure) {
            EXPECT_EQ(std::string(failure.what()), "cannot create " + display_path(refused) +
                                                       ": Windows does not accept this file name");
        }
    }
    EXPECT_TRUE(wide_names(folder.path()).empty());
}

TEST(WindowsInput, RefusesWhatIsNotADiskFileWithoutWaiting)
{
    TempFolder folder;
    fs::create_directory(folder / L"sub");
    // A pipe with a listening end and no data: reading it would wait forever.
    const std::wstring pipe_name =
        LR"(\\.\pipe\quillfen-test-)" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);

    // NUL named as the device: in the literal form, "NUL" is a file like any other.
    for (const fs::path& path : {folder / L"sub", fs::path(LR"(\\.\NUL)"), fs::path(pipe_name)}) {
        try {
            InputFile input(path);
            ADD_FAILURE() << "opened " << path.string();
        } catch (const std::system_error& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "cannot open " + display_path(path) + ": not a regular file");
        }
    }
    ::CloseHandle(pipe);
}

TEST(WindowsErrorText, SaysWhatFailedWhereInTheSystemsWords)
{
    TempFolder folder;
    const fs::path missing = folder / L"\U0001F510 missing.txt";
    const fs::path no_folder = folder / L"gone" / L"out.enc";
    struct Case {
        std::function<void()> attempt;
        DWORD code;
        std::string expected_start;
    };
    const std::vector<Case> cases = {
        {[&] { InputFile input(missing); }, ERROR_FILE_NOT_FOUND,
         "cannot open " + display_path(missing) + ": "},
        {[&] { OutputFile output(no_folder); }, ERROR_PATH_NOT_FOUND,
         "cannot create " + display_path(no_folder) + ": "},
    };
    for (const Case& c : cases) {
        try {
            c.attempt();
            ADD_FAILURE() << "did not fail: " << c.expected_start;
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code().value(), static_cast<int>(c.code));
            const std::string text = system_text(c.code);
            EXPECT_EQ(failure.what(), c.expected_start + text);
            // Run in a language other than English (see tests/CMakeLists.txt),
            // the text must really have come through in UTF-8.
            if (PRIMARYLANGID(::GetUserDefaultUILanguage()) != LANG_ENGLISH) {
                EXPECT_TRUE(has_non_ascii(text)) << text;
            }
        }
    }
}

}  // namespace
}  // namespace quillfen
