/*
 * Builds the box texts that tests expect and runs folder operations against scripted dialogs, so
 * that whole strings can be compared. SetUp lays out the folders, make_input_encrypted may then
 * replace the input, and run passes what the dialogs recorded through sort_boxes.
 */
#include "support/fault_fixture.h"

#include <algorithm>

namespace quillfen::testing {

namespace fs = std::filesystem;

namespace {

std::string problems(std::string_view headline, std::string_view label, std::size_t written,
                     std::size_t selected, std::size_t failed)
{
    // With counts 1, 2 and 1 the lines after the headline read "Encrypted: 1 of 2" and "Failed:
    // 1", with no newline at the end.
    return std::string(headline) + "\n" + std::string(label) + ": " + std::to_string(written) +
           " of " + std::to_string(selected) + "\nFailed: " + std::to_string(failed);
}

}  // namespace

std::string error_text(std::string_view prefix, std::string_view doing, const fs::path& path,
                       std::string_view reason)
{
    return std::string(prefix) + std::string(doing) + " " + path.string() + ": " +
           std::string(reason);
}

std::string encryption_problems(std::size_t written, std::size_t selected, std::size_t failed)
{
    return problems("Encryption finished, but some files were not encrypted.", "Encrypted", written,
                    selected, failed);
}

std::string decryption_problems(std::size_t written, std::size_t selected, std::size_t failed)
{
    return problems("Decryption finished, but some files were not decrypted.", "Decrypted", written,
                    selected, failed);
}

SortedBoxes sort_boxes(const ScriptedDialogs& dialogs)
{
    SortedBoxes sorted;
    for (std::size_t i = 0; i < dialogs.boxes.size(); ++i) {
        const RecordedBox& box = dialogs.boxes[i];
        if (box.kind == RecordedBox::Kind::error && box.title == "Error") {
            // A success box matches neither branch and fails the test, so this suits only runs
            // that end with problems. Without a closing box, `closing` stays empty.
            sorted.errors.push_back(box.text);
        } else if (i + 1 == dialogs.boxes.size() && box.kind == RecordedBox::Kind::warning &&
                   box.title == "Completed with problems") {
            sorted.closing = box.text;
        } else {
            ADD_FAILURE() << "unexpected box \"" << box.title << "\": " << box.text;
        }
    }
    std::sort(sorted.errors.begin(), sorted.errors.end());
    return sorted;
}

void FaultTest::SetUp()
{
    // Makes one level only, so the parents must exist. A derived fixture that moves `output` does
    // so before calling this.
    fs::create_directory(input);
    fs::create_directory(output);
    write_bytes(input / "good.txt", pattern_bytes(5000));
}

void FaultTest::make_input_encrypted()
{
    const fs::path encrypted = top / "encrypted";
    fs::create_directory(encrypted);
    ScriptedDialogs dialogs({input, encrypted});
    // A failed assertion leaves only this function: `input` then still names the plain folder and
    // the calling test goes on.
    ASSERT_TRUE(run_folder_operation(folder_encryption, fault_password, dialogs).all_done());
    input = encrypted;
}

SortedBoxes FaultTest::run(const FolderOperation& operation, const FileBatchSeams& seams)
{
    ScriptedDialogs dialogs({input, output});
    run_folder_operation(operation, fault_password, dialogs, seams);
    return sort_boxes(dialogs);
}

}  // namespace quillfen::testing
