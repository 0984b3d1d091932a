// Names longer than the drive takes (255 UTF-16 units on NTFS, FAT32 and
// exFAT): refused in POSIX's words before anything is created, whether the
// file layer is asked directly or through a folder run, while names of 255
// units still encrypt and decrypt.

#include "folders/folder_operation.h"
#include "platform/display_path.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "support/fault_fixture.h"
#include "support/literal_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using platform::FolderHandle;
using platform::OutputFile;
using testing::at;
using testing::FaultTest;
using testing::names_in;
using testing::put;
using testing::ScriptedDialogs;
using testing::take;
using testing::TempFolder;

constexpr std::string_view too_long = "File name too long";

std::string refusal(const fs::path& path)
{
    return "cannot create " + display_path(path) + ": " + std::string(too_long);
}

// A name of `units` UTF-16 units: letters, or surrogate pairs (U+1F511),
// whose characters number half as many.
std::wstring name_of(std::size_t units, bool pairs = false)
{
    if (!pairs) {
        return std::wstring(units, L'n');
    }
    std::wstring name;
    while (name.size() < units) {
        name += L"\U0001F511";
    }
    return name;
}

// Asked directly, both the look-up of a free name and the creation refuse a
// name one unit too long, counted in UTF-16 units, and leave the folder
// empty; one unit less is written and published.
TEST(WindowsLongNames, OneUnitBeyondTheLimitIsRefusedByTheLookUpAndTheCreation)
{
    TempFolder folder;
    const FolderHandle open = FolderHandle::open(folder.path());
    ASSERT_TRUE(open.is_open());
    for (const std::wstring& name : {name_of(256), name_of(256, true), name_of(300)}) {
        const fs::path path = folder / name;
        try {
            platform::something_exists_in(open, name);
            ADD_FAILURE() << "looked up " << display_path(path);
        } catch (const std::system_error& failure) {
            EXPECT_EQ(std::string(failure.what()), refusal(path));
        }
        try {
            OutputFile output(folder / name);
            ADD_FAILURE() << "created " << display_path(path);
        } catch (const std::system_error& failure) {
            EXPECT_EQ(std::string(failure.what()), refusal(path));
        }
    }
    EXPECT_TRUE(names_in(folder.path()).empty());

    const std::wstring longest = name_of(255);
    EXPECT_FALSE(platform::something_exists_in(open, longest));
    OutputFile output(folder / longest);
    output.write_all(std::vector<std::uint8_t>{'o', 'k'});
    output.publish();
    EXPECT_EQ(names_in(folder.path()), std::vector<std::wstring>{longest});
    EXPECT_EQ(take(at(folder.path(), longest)), "ok");
}

using WindowsLongNamesRun = FaultTest;

// 251 letters is the longest name whose ".enc" name fits; each longer one
// fails alone, naming its output, and leaves no temporary behind. The 255-unit
// ".enc" file decrypts back.
TEST_F(WindowsLongNamesRun, SourcesWhoseOutputNameIsTooLongFailAloneInBothDirections)
{
    const std::wstring fits = name_of(251);
    put(at(input, fits), "fits");
    std::vector<std::string> expected;
    for (const std::size_t length : {252, 253, 255}) {
        put(at(input, name_of(length)), "too long");
        expected.push_back(testing::error_text(testing::encryption_error, "cannot create",
                                               output / (name_of(length) + L".enc"), too_long));
    }
    std::sort(expected.begin(), expected.end());
    const testing::SortedBoxes boxes = run(folder_encryption);

    EXPECT_EQ(boxes.errors, expected);
    EXPECT_EQ(boxes.closing, testing::encryption_problems(2, 5, 3));
    EXPECT_EQ(names_in(output), (std::vector<std::wstring>{L"good.txt.enc", fits + L".enc"}));

    input = output;
    output = top / "restored";
    fs::create_directory(output);
    ScriptedDialogs dialogs({input, output});
    EXPECT_TRUE(
        run_folder_operation(folder_decryption, testing::fault_password, dialogs).all_done());
    EXPECT_EQ(names_in(output), (std::vector<std::wstring>{L"good.txt", fits}));
    EXPECT_EQ(take(at(output, fits)), "fits");
}

}  // namespace
}  // namespace quillfen
