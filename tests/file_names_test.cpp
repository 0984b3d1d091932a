// Names a file system allows but text handling easily breaks: not UTF-8,
// outside the basic plane, with newlines, with a leading dash, as long as the
// ".enc" suffix allows, and those only Windows refuses. Each must come back
// under its exact bytes.
// Beside them, the random tags that temporary names take.

#include "folders/folder_operation.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/source_snapshot.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& awkward_names()
{
    static const std::vector<std::string> names = {
        "\xff\xfe not UTF-8",
        "lone continuation \x80 byte",
        "overlong slash \xc0\xaf",
        "surrogate \xed\xa0\x80 half",
        "beyond the basic plane \xf0\x9f\x94\x92 \xf0\x9d\x84\x9e",
        "two\nlines",
        "\n",
        "-rf",
        "--help",
        " blanks around ",
        "back\\slash *?[] $HOME 'quote' \"double\"",
        ".hidden",
        // Names Windows refuses, and ordinary ones here.
        "notes.",
        "notes ",
        "CON",
        "aux.txt",
        "nul.tar.gz",
        "COM\xc2\xb9.log",
        "lpt9",
        "z:x.txt",
        std::string(251, 'x'),
        // 251 bytes of two-byte characters after one byte: the temporary name
        // has to be shortened without splitting a character.
        [] {
            std::string name = "a";
            for (int i = 0; i < 125; ++i) {
                name += "\xc3\xa9";
            }
            return name;
        }(),
    };
    return names;
}

std::vector<std::string> with_suffix(std::vector<std::string> names, const std::string& suffix)
{
    for (auto& name : names) {
        name += suffix;
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileNames, EachIsEncryptedAndDecryptedUnderItsExactName)
{
    TempFolder top;
    const fs::path input = top / "input";
    const fs::path encrypted = top / "encrypted";
    const fs::path decrypted = top / "decrypted";
    for (const auto& folder : {input, encrypted, decrypted}) {
        fs::create_directory(folder);
    }
    unsigned seed = 0;
    for (const auto& name : awkward_names()) {
        ASSERT_EQ(name.size() <= 251, true) << name;
        write_bytes(input / name, pattern_bytes(100 + seed, seed));
        ++seed;
    }

    ScriptedDialogs encrypting({input, encrypted});
    run_folder_operation(folder_encryption, "names", encrypting);
    ASSERT_EQ(encrypting.boxes.size(), 1u) << ::testing::PrintToString(encrypting.boxes);
    EXPECT_EQ(encrypting.boxes[0].title, "Success");
    EXPECT_EQ(folder_names(encrypted), with_suffix(awkward_names(), ".enc"));

    ScriptedDialogs decrypting({encrypted, decrypted});
    run_folder_operation(folder_decryption, "names", decrypting);
    ASSERT_EQ(decrypting.boxes.size(), 1u) << ::testing::PrintToString(decrypting.boxes);
    EXPECT_EQ(decrypting.boxes[0].title, "Success");
    EXPECT_EQ(SourceSnapshot(decrypted), SourceSnapshot(input))
        << "every name and every byte as it was";
}

// The tags of one process come from one generator: each call must move it
// on, not start it afresh, or every retry of a taken name meets it again.
TEST(FileNames, TemporaryTagsOfOneProcessDiffer)
{
    std::set<std::string> tags;
    for (int i = 0; i < 50; ++i) {
        const std::string tag = platform::random_tag();
        EXPECT_EQ(tag.size(), 6u);
        EXPECT_EQ(tag.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos)
            << tag;
        tags.insert(tag);
    }
    // 50 draws of 36^6 repeat one with odds of about one in two million.
    EXPECT_EQ(tags.size(), 50u);
}

}  // namespace
}  // namespace quillfen::testing
