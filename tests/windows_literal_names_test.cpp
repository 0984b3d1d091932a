// Names that Win32 path parsing would misread, through the real walk, batch
// and Windows file layer, in both directions, at a short path and at one
// beyond 260 characters: trailing dots and spaces on files and folders,
// device names, and names made on Linux that hold ':' or '\'. Each row checks
// what was read (by content), what was written (by listing) and the boxes.

#include "cipher/file_cipher.h"
#include "folders/folder_operation.h"
#include "platform/display_path.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::RecordedBox;
using testing::ScriptedDialogs;
using testing::TempFolder;
using Kind = RecordedBox::Kind;
using Files = std::vector<std::pair<std::wstring, std::string>>;

// --- Files by their literal names ----------------------------------------------
// The test's own literal form, for the absolute paths it makes: the code
// under test has one of its own, which is among the things tested here.

std::wstring literal(const fs::path& absolute)
{
    return LR"(\\?\)" + fs::path(absolute).make_preferred().native();
}

// `relative` uses '/' between components; names are joined as they are.
fs::path at(const fs::path& base, std::wstring_view relative)
{
    std::wstring path = base.native() + L'\\';
    for (const wchar_t c : relative) {
        path += c == L'/' ? L'\\' : c;
    }
    return fs::path(std::move(path));
}

void make_folders(const fs::path& folder)
{
    const std::wstring path = folder.native();
    for (std::size_t end = path.find(L'\\', 3);; end = path.find(L'\\', end + 1)) {
        ::CreateDirectoryW(literal(path.substr(0, end)).c_str(), nullptr);
        if (end == std::wstring::npos) {
            break;
        }
    }
}

void put(const fs::path& path, std::string_view bytes)
{
    make_folders(path.parent_path());
    const HANDLE file = ::CreateFileW(literal(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path.string() << ": " << ::GetLastError();
    DWORD put = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    ::CloseHandle(file);
}

std::string take(const fs::path& path)
{
    const HANDLE file = ::CreateFileW(literal(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(cannot open: " + std::to_string(::GetLastError()) + ")";
    }
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// The names in a folder, sorted, as the folder holds them.
std::vector<std::wstring> names_in(const fs::path& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((literal(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void remove_tree(const fs::path& path)
{
    if ((::GetFileAttributesW(literal(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(literal(path).c_str());
        return;
    }
    for (const std::wstring& name : names_in(path)) {
        remove_tree(fs::path(path.native() + L'\\' + name));
    }
    ::RemoveDirectoryW(literal(path).c_str());
}

// A valid .enc file of `plain` at `path`, made under an ordinary name first.
void put_encrypted(const fs::path& path, std::string_view plain)
{
    TempFolder scratch;
    put(scratch / L"plain", plain);
    ScriptedDialogs dialogs;
    ASSERT_EQ(encrypt_file(scratch / L"plain", "pw", scratch.path(), dialogs),
              FileOutcome::written);
    put(path, take(scratch / L"plain.enc"));
}

// What an encrypted output holds, decrypted under an ordinary name.
std::string decrypted(const fs::path& path)
{
    TempFolder scratch;
    put(scratch / L"copy.enc", take(path));
    ScriptedDialogs dialogs;
    decrypt_file(scratch / L"copy.enc", "pw", scratch.path(), dialogs);
    return take(scratch / L"copy");
}

// Folder names long enough to put every path of a row beyond 260 characters.
fs::path deep_below(const fs::path& base)
{
    return at(base, std::wstring(100, L'a') + L'/' + std::wstring(100, L'b') + L'/' +
                        std::wstring(60, L'c'));
}

// --- The table ----------------------------------------------------------------

struct Row {
    const char* what;
    bool encrypts;
    Files files;  // made below the base; in a decrypting row, as .enc files of the content
    std::wstring input;
    std::wstring output;
    // The output folder afterwards: each name with the content it carries
    // (decrypted again, for an encrypting row).
    Files written;
    std::vector<std::wstring> refused_inputs;   // below the base
    std::vector<std::wstring> refused_outputs;  // names in the output folder
    std::vector<std::wstring> left_empty = {};  // folders below the base
    std::size_t unreadable_folders = 0;
};

std::string refusal(bool encrypts, std::string_view doing, const fs::path& path)
{
    return std::string(encrypts ? "An error occurred during encryption: "
                                : "An error occurred during decryption: ") +
           std::string(doing) + " " + display_path(path) +
           ": Windows does not accept this file name";
}

void check_row(const Row& row, const fs::path& base)
{
    SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(base.native().size()) +
                 " characters");
    for (const auto& [path, content] : row.files) {
        row.encrypts ? put(at(base, path), content) : put_encrypted(at(base, path), content);
    }
    const fs::path output = at(base, row.output);
    make_folders(output);
    for (const std::wstring& folder : row.left_empty) {
        make_folders(at(base, folder));
    }

    ScriptedDialogs dialogs({at(base, row.input), output});
    const RunCounts counts =
        run_folder_operation(row.encrypts ? folder_encryption : folder_decryption, "pw", dialogs);

    Files written;
    for (const std::wstring& name : names_in(output)) {
        const fs::path file = at(output, name);
        written.emplace_back(name, row.encrypts ? decrypted(file) : take(file));
    }
    EXPECT_EQ(written, row.written);
    for (const std::wstring& folder : row.left_empty) {
        EXPECT_TRUE(names_in(at(base, folder)).empty()) << fs::path(folder).string();
    }

    std::vector<RecordedBox> expected;
    for (const std::wstring& input : row.refused_inputs) {
        expected.push_back(
            {Kind::error, "Error", refusal(row.encrypts, "cannot open", at(base, input))});
    }
    for (const std::wstring& name : row.refused_outputs) {
        expected.push_back(
            {Kind::error, "Error", refusal(row.encrypts, "cannot create", at(output, name))});
    }
    ASSERT_FALSE(dialogs.boxes.empty());
    std::vector<RecordedBox> per_file(dialogs.boxes.begin(), dialogs.boxes.end() - 1);
    // Boxes come in the folder's listing order, which no row relies on.
    const auto by_text = [](const RecordedBox& a, const RecordedBox& b) { return a.text < b.text; };
    std::sort(per_file.begin(), per_file.end(), by_text);
    std::sort(expected.begin(), expected.end(), by_text);
    EXPECT_EQ(per_file, expected);
    const bool problems = !expected.empty() || row.unreadable_folders != 0;
    EXPECT_EQ(dialogs.boxes.back().title, problems ? "Completed with problems" : "Success");
    EXPECT_EQ(counts.written, row.written.size());
    EXPECT_EQ(counts.failed, expected.size());
    EXPECT_EQ(counts.output_existed, 0u);
    EXPECT_EQ(counts.unreadable_folders, row.unreadable_folders);
}

const std::vector<Row> windows_name_rows = {
    {"notes. beside notes",
     true,
     {{L"in/notes", "plain"}, {L"in/notes.", "dot"}},
     L"in",
     L"out",
     {{L"notes..enc", "dot"}, {L"notes.enc", "plain"}},
     {},
     {}},
    {"'notes ' beside notes",
     true,
     {{L"in/notes", "plain"}, {L"in/notes ", "space"}},
     L"in",
     L"out",
     {{L"notes .enc", "space"}, {L"notes.enc", "plain"}},
     {},
     {}},
    {"input folder in. beside in",
     true,
     {{L"in/a.txt", "in"}, {L"in./a.txt", "in."}},
     L"in.",
     L"out",
     {{L"a.txt.enc", "in."}},
     {},
     {}},
    {"output folder out. beside out",
     true,
     {{L"in/a.txt", "a"}},
     L"in",
     L"out.",
     {{L"a.txt.enc", "a"}},
     {},
     {},
     {L"out"}},
    {"subfolders sub. and 'sub ' beside sub",
     true,
     {{L"in/sub/a", "1"}, {L"in/sub./b", "2"}, {L"in/sub /c", "3"}},
     L"in",
     L"out",
     {{L"a.enc", "1"}, {L"b.enc", "2"}, {L"c.enc", "3"}},
     {},
     {}},
    {"subfolder sub. alone", true, {{L"in/sub./x", "x"}}, L"in", L"out", {{L"x.enc", "x"}}, {}, {}},
    {"device names, encrypted",
     true,
     {{L"in/aux.txt", "1"},
      {L"in/nul.tar.gz", "2"},
      {L"in/COM1.log", "3"},
      {L"in/CON", "4"},
      {L"in/lpt9", "5"},
      {L"in/plain.txt", "6"}},
     L"in",
     L"out",
     {{L"plain.txt.enc", "6"}},
     {},
     {L"aux.txt.enc", L"nul.tar.gz.enc", L"COM1.log.enc", L"CON.enc", L"lpt9.enc"}},
    {"device names, decrypted",
     false,
     {{L"in/aux.txt.enc", "1"},
      {L"in/nul.tar.gz.enc", "2"},
      {L"in/COM1.log.enc", "3"},
      {L"in/CON.enc", "4"},
      {L"in/lpt9.enc", "5"},
      {L"in/plain.txt.enc", "6"}},
     L"in",
     L"out",
     {{L"plain.txt", "6"}},
     {},
     {L"aux.txt", L"nul.tar.gz", L"COM1.log", L"CON", L"lpt9"}},
    {"notes..enc and 'notes .enc' beside notes.enc, decrypted",
     false,
     {{L"in/notes.enc", "plain"}, {L"in/notes..enc", "dot"}, {L"in/notes .enc", "space"}},
     L"in",
     L"out",
     {{L"notes", "plain"}},
     {},
     {L"notes.", L"notes "}},
    {"folders in. and out., decrypted",
     false,
     {{L"in/a.txt.enc", "in"},
      {L"in./a.txt.enc", "in."},
      {L"in./sub./b.enc", "sub."},
      {L"in./sub /c.enc", "sub "},
      {L"in./sub/d.enc", "sub"}},
     L"in.",
     L"out.",
     {{L"a.txt", "in."}, {L"b", "sub."}, {L"c", "sub "}, {L"d", "sub"}},
     {},
     {},
     {L"out"}},
};

TEST(WindowsLiteralNames, EachNameIsReadAndWrittenAsItselfOrRefusedInOneBox)
{
    for (const Row& row : windows_name_rows) {
        for (const bool deep : {false, true}) {
            TempFolder folder;
            const fs::path base = deep ? deep_below(folder.path()) : folder.path();
            check_row(row, base);
            remove_tree(folder / (deep ? std::wstring(100, L'a') : L"in"));
            for (const wchar_t* top : {L"in.", L"out", L"out."}) {
                remove_tree(folder / top);
            }
        }
    }
}

// Names made on Linux, listed by Wine as the Linux file system holds them:
// tests/windows/foreign_names.sh makes them, as only the Unix side can, and
// tests/CMakeLists.txt runs these tests after it with the folder named in
// QUILLFEN_FOREIGN_NAMES. Each misreading has a file for it to read
// instead: "back\slash.txt" beside a folder "back" holding "slash.txt", and
// "z:x.txt" with an "x.txt" in the current folder, which is where a path
// "z:x.txt" on drive Z: leads.
TEST(WindowsForeignNames, ANameWithAColonOrABackslashIsRefusedNeverReadFromElsewhere)
{
    const char* fixture = std::getenv("QUILLFEN_FOREIGN_NAMES");
    if (fixture == nullptr) {
        GTEST_SKIP() << "run through ctest, after tests/windows/foreign_names.sh";
    }
    const fs::path top = fs::path(fixture).make_preferred();
    const fs::path current = at(top, L"current");
    put(at(current, L"x.txt"), "current folder");
    put_encrypted(at(current, L"x.txt.enc"), "current folder");
    const fs::path was_current = fs::current_path();
    fs::current_path(current);

    const std::vector<Row> rows = {
        {"foreign names, encrypted",
         true,
         {{L"in/back/slash.txt", "decoy"}},
         L"in",
         L"out-e",
         {{L"slash.txt.enc", "decoy"}},
         {L"in/z:x.txt", L"in/back\\slash.txt"},
         {},
         {},
         1},
        {"foreign names, decrypted",
         false,
         {{L"sealed/back/slash.txt.enc", "decoy"}},
         L"sealed",
         L"out-d",
         {{L"slash.txt", "decoy"}},
         {L"sealed/z:x.txt.enc", L"sealed/back\\slash.txt.enc"},
         {},
         {},
         0},
    };
    for (const fs::path& base : {at(top, L"short"), deep_below(top)}) {
        for (const Row& row : rows) {
            check_row(row, base);
        }
    }
    fs::current_path(was_current);
}

}  // namespace
}  // namespace quillfen
