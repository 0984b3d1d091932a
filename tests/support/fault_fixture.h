#pragma once
// What the fault tests share: a folder run from `input` into `output`, the
// texts its boxes should carry, and the boxes sorted for comparison.

#include "folders/folder_operation.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen::testing {

inline constexpr std::string_view fault_password = "fault-test";
inline constexpr std::string_view encryption_error = "An error occurred during encryption: ";
inline constexpr std::string_view decryption_error = "An error occurred during decryption: ";

// "<prefix><what was being done> <path>: <reason>", as the error boxes read.
std::string error_text(std::string_view prefix, std::string_view doing,
                       const std::filesystem::path& path, std::string_view reason);

// The closing box of a run with only written and failed files.
std::string encryption_problems(std::size_t written, std::size_t selected, std::size_t failed);
std::string decryption_problems(std::size_t written, std::size_t selected, std::size_t failed);

// The error boxes' texts, sorted (the walk follows listing order), and the
// closing "Completed with problems" box, which must be the last box. Any
// other box fails the test.
struct SortedBoxes {
    std::vector<std::string> errors;
    std::string closing;
};
SortedBoxes sort_boxes(const ScriptedDialogs& dialogs);

class FaultTest : public ::testing::Test {
protected:
    // `input` holds good.txt, which every run should write.
    void SetUp() override;

    // Encrypts `input` into a new folder and makes that the input, so that a
    // decryption run starts from real ".enc" files.
    void make_input_encrypted();

    // Runs the operation, its batches stepped into through `seams`.
    SortedBoxes run(const FolderOperation& operation, const FileBatchSeams& seams = {});

    TempFolder top;
    std::filesystem::path input = top / "input";
    std::filesystem::path output = top / "output";
};

}  // namespace quillfen::testing
