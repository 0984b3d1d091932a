// The two buttons' runs, driven through scripted folder choosers and boxes.

#include "folders/folder_operation.h"
#include "cipher/file_cipher.h"
#include "cipher/file_format.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::pattern_bytes;
using testing::read_bytes;
using testing::RecordedBox;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::write_bytes;
using Kind = RecordedBox::Kind;
using Names = std::vector<std::string>;

// A test that compares the whole box list with a one-element list of this box, or of the one
// below, also proves that no other box came up during the run.
const RecordedBox encryption_success{Kind::information, "Success",
                                     "Encryption completed successfully."};
const RecordedBox decryption_success{Kind::information, "Success",
                                     "Decryption completed successfully."};

class FolderRun : public ::testing::Test {
protected:
    // Scripts the two choosers in the order they are asked, input first and output second, then
    // runs the operation. The fixture's dialogs are replaced at the start, so after each call they
    // hold the records of that run alone, and anything set on them beforehand is gone.
    RunCounts run(const FolderOperation& operation, std::string_view password, const fs::path& from,
                  const fs::path& to)
    {
        dialogs = ScriptedDialogs({from, to});
        return run_folder_operation(operation, password, dialogs);
    }

    // Creates the missing parent folders first, so a test can name a nested file such as
    // "a/b/c/deep.doc" in one call. For a plain name the parent is the input folder itself, which
    // create_directories accepts as already there.
    void make_file(const fs::path& relative, std::string_view content = "content")
    {
        fs::create_directories((input / relative).parent_path());
        write_bytes(input / relative, content);
    }

    TempFolder input;
    TempFolder output;
    // Belongs to the latest run() only. Tests that need a hook, or answers other than two folders,
    // build their own script instead of calling run().
    ScriptedDialogs dialogs;
};

TEST_F(FolderRun, AnEmptyPasswordStopsBeforeAnyChooser)
{
    for (const auto* operation : {&folder_encryption, &folder_decryption}) {
        // Both folders are scripted although neither should be asked for: if the password were
        // checked after the choosers, their titles would be recorded and the next expectation
        // would fail.
        ScriptedDialogs boxes({input.path(), output.path()});
        run_folder_operation(*operation, "", boxes);
        EXPECT_TRUE(boxes.chooser_titles.empty());
        EXPECT_EQ(boxes.boxes,
                  (std::vector<RecordedBox>{{Kind::error, "Error", "Password is required!"}}));
    }
}

TEST_F(FolderRun, CancellingEitherChooserEndsWithoutAWord)
{
    make_file("a.txt");
    // A missing value is a cancelled chooser. The three scripts cancel the first chooser, cancel
    // the second after a valid input, and answer the first with an empty path, which has to end
    // the run just like a cancel.
    const std::vector<std::vector<std::optional<fs::path>>> scripts = {
        {std::nullopt}, {input.path(), std::nullopt}, {fs::path()}};
    for (const auto& script : scripts) {
        ScriptedDialogs boxes(script);
        run_folder_operation(folder_encryption, "pw", boxes);
        EXPECT_TRUE(boxes.boxes.empty());
        // The busy state may begin only once both folders are known. A run that ends at a chooser
        // must not switch it on, not even briefly.
        EXPECT_TRUE(boxes.busy_changes.empty());
    }
    // The input holds a.txt, so an empty output folder shows that no script got as far as
    // encrypting.
    EXPECT_TRUE(folder_names(output.path()).empty());
}

TEST_F(FolderRun, ChooserTitlesFollowTheOperation)
{
    // The folders are empty here because the titles are recorded before there is any file to
    // handle. The second run() below starts a new list, so two titles are expected again and not
    // four.
    run(folder_encryption, "pw", input.path(), output.path());
    EXPECT_EQ(dialogs.chooser_titles,
              (Names{"Select Folder to Encrypt", "Select Output Folder for Encrypted Files"}));
    run(folder_decryption, "pw", input.path(), output.path());
    EXPECT_EQ(dialogs.chooser_titles,
              (Names{"Select Folder to Decrypt", "Select Output Folder for Decrypted Files"}));
}

// The input chooser opens at home each time (an empty start folder); the
// output chooser opens beside the input of the same click, never beside that
// of an earlier one.
TEST_F(FolderRun, TheOutputChooserOpensBesideTheInputOfTheSameClick)
{
    // The two inputs lie under different parents on purpose. If the start folder of the first
    // click were kept, the second run would record input.path() where output.path() is expected.
    const fs::path first = input / "photos";
    const fs::path second = output / "letters";
    fs::create_directories(first);
    fs::create_directories(second);
    run(folder_encryption, "pw", first, output.path());
    // The braces stand for an empty path, the start folder of the input chooser. The second
    // element is the parent of the folder picked there.
    EXPECT_EQ(dialogs.chooser_start_folders, (std::vector<fs::path>{{}, input.path()}));
    run(folder_decryption, "pw", second, input.path());
    EXPECT_EQ(dialogs.chooser_start_folders, (std::vector<fs::path>{{}, output.path()}));
}

TEST(OutputChooserStart, IsTheFolderThatHoldsTheInput)
{
    struct Case {
        fs::path input;
        fs::path start;
    };
    // Taking the root of the current path makes the cases absolute on each platform, with a drive
    // name where there is one. The test creates none of the folders below it, so the answer has to
    // come from the path alone.
    const fs::path root = fs::current_path().root_path();
    // The second case ends in a separator: parent_path() of "/home/me/photos/" is
    // "/home/me/photos", the input itself, so the separator has to be dropped before going up. The
    // last case has nothing above it, and the root stands for itself.
    for (const Case& c : {
             Case{root / "home" / "me" / "photos", root / "home" / "me"},
             Case{root / "home" / "me" / "photos" / "", root / "home" / "me"},
             Case{root / "photos", root},
             Case{root, root},
         }) {
        EXPECT_EQ(output_chooser_start(c.input), c.start) << c.input;
    }
}

TEST_F(FolderRun, EmptyAndUnselectedTreesStillSucceed)
{
    // With nothing selected, zero written of zero selected still counts as complete, so the
    // success box is expected and not a warning.
    EXPECT_EQ(run(folder_encryption, "pw", input.path(), output.path()).selected, 0u);
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{encryption_success});

    // Files that already end in .enc are not selected for encryption, at the top or in a
    // subfolder. They are not counted as skipped either, or the closing box would report them.
    make_file("only.enc");
    make_file("sub/also.enc");
    run(folder_encryption, "pw", input.path(), output.path());
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{encryption_success});
    EXPECT_TRUE(folder_names(output.path()).empty());

    // The opposite case: photo.jpg has no .enc suffix, so decryption selects nothing and succeeds.
    TempFolder plain;
    write_bytes(plain / "photo.jpg", "x");
    run(folder_decryption, "pw", plain.path(), output.path());
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{decryption_success});
}

TEST_F(FolderRun, ANestedTreeEncryptsSideBySideAndDecryptsBack)
{
    // The sizes include an empty file, a single byte and 20000 bytes, so the round trip covers
    // content of no length as well as longer content. The files sit at four depths, and one name
    // starts with a dot.
    make_file("top.txt", pattern_bytes(10));
    make_file("a/photo.jpg", pattern_bytes(20000));
    make_file("a/b/c/deep.doc", pattern_bytes(1));
    make_file("a/.hidden", pattern_bytes(0));
    // The suffix test minds case: report.ENC is an ordinary file here and becomes report.ENC.enc,
    // while done.enc below is passed over. That leaves 5 selected out of 6 files.
    make_file("report.ENC", pattern_bytes(33));
    make_file("done.enc", "already encrypted");

    const RunCounts counts = run(folder_encryption, "pw", input.path(), output.path());
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{encryption_success});
    EXPECT_EQ(counts.selected, 5u);
    EXPECT_EQ(counts.written, 5u);
    // Outputs land directly in the output folder whatever the depth of their source:
    // a/b/c/deep.doc becomes deep.doc.enc with no folders around it.
    EXPECT_EQ(folder_names(output.path()), (Names{".hidden.enc", "deep.doc.enc", "photo.jpg.enc",
                                                  "report.ENC.enc", "top.txt.enc"}));

    // Decryption starts from that flat folder, so names and contents come back but the subfolders
    // a and a/b/c do not.
    TempFolder restored;
    run(folder_decryption, "pw", output.path(), restored.path());
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{decryption_success});
    EXPECT_EQ(folder_names(restored.path()),
              (Names{".hidden", "deep.doc", "photo.jpg", "report.ENC", "top.txt"}));
    EXPECT_EQ(read_bytes(restored / "photo.jpg"), pattern_bytes(20000));
    EXPECT_EQ(read_bytes(restored / "report.ENC"), pattern_bytes(33));
    EXPECT_EQ(read_bytes(input / "done.enc"), "already encrypted") << "sources are never touched";
}

TEST_F(FolderRun, DecryptionIgnoresUppercaseSuffixAndStripsOnlyTheLastOne)
{
    // First half: encryption leaves out notes.enc, so a folder run cannot produce the doubly
    // suffixed file that the second half needs.
    TempFolder sealed;
    write_bytes(input / "notes.enc", "inner");
    run(folder_encryption, "pw", input.path(), sealed.path());  // notes.enc is passed over
    EXPECT_TRUE(folder_names(sealed.path()).empty());

    TempFolder plain;
    write_bytes(plain / "notes.enc", "inner");
    // encrypt_file is called directly because it does not apply the folder run's choice by suffix.
    ScriptedDialogs none;
    encrypt_file(plain / "notes.enc", "pw", sealed.path(), none);  // notes.enc.enc
    // Decryption has to pass this file over in silence. Were it selected, its content would fail
    // to decrypt and the success box below would turn into a warning.
    write_bytes(sealed / "report.ENC", "not for decryption");
    run(folder_decryption, "pw", sealed.path(), output.path());
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{decryption_success});
    // One suffix comes off per run: notes.enc.enc gives notes.enc and not notes.
    EXPECT_EQ(folder_names(output.path()), Names{"notes.enc"});
    EXPECT_EQ(read_bytes(output / "notes.enc"), "inner");
}

TEST_F(FolderRun, SameNamesInTwoFoldersReportTheSecondAndSayTheRunHadProblems)
{
    // Both files map to photo.jpg.enc because the output is flat, so whichever is met second finds
    // the name taken. The contents differ, but the test does not check which one won, since the
    // listing order of the folders "one" and "two" is not fixed.
    make_file("one/photo.jpg", "first");
    make_file("two/photo.jpg", "second");
    const RunCounts counts = run(folder_encryption, "pw", input.path(), output.path());
    EXPECT_EQ(counts.written, 1u);
    EXPECT_EQ(counts.output_existed, 1u);
    // ASSERT and not EXPECT, since the lines below index into the list. The warning about the
    // single file comes first and the summary of the run last.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0], (RecordedBox{Kind::warning, "File Exists",
                                             "Encrypted file already exists: " +
                                                 (output / "photo.jpg.enc").string()}));
    EXPECT_EQ(dialogs.boxes[1],
              (RecordedBox{Kind::warning, "Completed with problems",
                           "Encryption finished, but some files were not encrypted.\n"
                           "Encrypted: 1 of 2\n"
                           "Skipped, output already exists: 1"}));
}

TEST_F(FolderRun, AnOutputFolderInsideTheInputIsNeverEncryptedAgain)
{
    make_file("a.txt", "a");
    make_file("sub/b.txt", "b");
    // The output folder lies inside the tree being walked, so the walk may list files that this
    // same run has just written. They end in .enc and are therefore not selected; otherwise
    // a.txt.enc.enc would turn up among the names.
    fs::create_directories(input / "zz-out");
    run(folder_encryption, "pw", input.path(), input / "zz-out");
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{encryption_success});
    EXPECT_EQ(folder_names(input / "zz-out"), (Names{"a.txt.enc", "b.txt.enc"}));
    // A second run meets its own outputs: existing, not re-encrypted.
    run(folder_encryption, "pw", input.path(), input / "zz-out");
    EXPECT_EQ(folder_names(input / "zz-out"), (Names{"a.txt.enc", "b.txt.enc"}));
}

TEST_F(FolderRun, FailuresAndUnreadableFoldersAreCountedInTheClosingBox)
{
    TempFolder sealed;
    write_bytes(sealed / "good.txt.enc", "");
    ScriptedDialogs none;
    write_bytes(input / "good.txt", "good");
    encrypt_file(input / "good.txt", "pw", output.path(), none);
    // Not fs::copy_file: MinGW's ignores overwrite_existing and fails.
    write_bytes(sealed / "good.txt.enc", read_bytes(output / "good.txt.enc"));
    // Two files that cannot be decrypted: nine bytes of text, and 64 bytes of pattern that
    // encrypt_file did not write. With the good one that makes 3 selected, 1 decrypted and 2
    // failed.
    write_bytes(sealed / "short.enc", "too short");
    write_bytes(sealed / "wrong.enc", pattern_bytes(64));

    TempFolder restored;
    const RunCounts counts = run(folder_decryption, "pw", sealed.path(), restored.path());
    EXPECT_EQ(counts.selected, 3u);
    EXPECT_EQ(counts.failed, 2u);
    // Calling back() on an empty vector is undefined, so the test has to stop here if no box was
    // shown. Only the closing box is compared; boxes about single files may come before it.
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back(),
              (RecordedBox{Kind::warning, "Completed with problems",
                           "Decryption finished, but some files were not decrypted.\n"
                           "Decrypted: 1 of 3\n"
                           "Failed: 2"}));
    // A failed decryption must leave no output behind, so neither "short" nor "wrong" may appear.
    EXPECT_EQ(folder_names(restored.path()), Names{"good.txt"});

    // An input folder that is gone by the time it is walked cannot be listed;
    // every file that was selected (none) was written, so the headline is
    // about folders, and the box names the one it could not read.
    for (const auto* operation : {&folder_encryption, &folder_decryption}) {
        // "vanished" is never created. Nothing is selected, yet the one unreadable folder is
        // enough to turn success into a warning.
        run(*operation, "pw", input / "vanished", output.path());
        const bool encrypts = operation == &folder_encryption;
        EXPECT_EQ(
            dialogs.boxes,
            (std::vector<RecordedBox>{{Kind::warning, "Completed with problems",
                                       std::string(encrypts ? "Encryption" : "Decryption") +
                                           " finished, but some folders could not be read.\n" +
                                           (encrypts ? "Encrypted" : "Decrypted") +
                                           ": 0 of 0\n"
                                           "Folders that could not be read: 1\n" +
                                           (input / "vanished").string()}}));
    }
}

TEST_F(FolderRun, OutputsOfThisRunInsideTheInputAreNotTakenUpAgain)
{
    // x -> x.enc -> x.enc.enc: decrypting x.enc.enc gives x.enc, which the
    // walk meets again when it lists the output folder below.
    TempFolder plain;
    TempFolder once;
    ScriptedDialogs none;
    // Leaves name.enc.enc in the folder "to" and returns the bytes of the intermediate name.enc.
    // Decrypting the outer layer once must give back exactly those bytes.
    const auto encrypt_twice = [&](const std::string& name, std::string_view content,
                                   const fs::path& to) {
        write_bytes(plain / name, content);
        encrypt_file(plain / name, "pw", once.path(), none);
        encrypt_file(once / (name + ".enc"), "pw", to, none);
        return read_bytes(once / (name + ".enc"));
    };
    // Files already in the output folder before the run are handled as
    // always: decrypted, or standing in the way of an output of the same name.
    const fs::path out = input / "out";
    fs::create_directories(out);
    const std::string x_once = encrypt_twice("x", "x content", input.path());
    encrypt_twice("y", "y content", input.path());
    // Encrypted as x.enc, then renamed: the name x.enc has to stay free in the output folder for
    // the decrypted x.enc.enc, and old.enc will decrypt to "old" after its new name.
    encrypt_file(plain / "x", "pw", out, none);
    fs::rename(out / "x.enc", out / "old.enc");
    write_bytes(plain / "y", "y before");
    encrypt_file(plain / "y", "pw", out, none);
    // One set of dialogs served all the preparing calls, so this single check shows that none of
    // them reported a problem.
    ASSERT_TRUE(none.boxes.empty());

    // The output folder named as chosen, and under another spelling.
    for (const fs::path& chosen : {out, out / "."}) {
        SCOPED_TRACE(chosen.string());
        // Removes what the previous pass wrote, so both passes start alike. In the first pass the
        // files do not exist yet, and fs::remove then just returns false.
        for (const auto* name : {"x.enc", "old", "y"}) {
            fs::remove(out / name);
        }
        const RunCounts counts = run(folder_decryption, "pw", input.path(), chosen);
        // The four are x.enc.enc and y.enc.enc in the input, and old.enc and y.enc in the output
        // folder. y.enc.enc is skipped because y.enc is in its way, which leaves 3 written. Taking
        // up the new x.enc as well would make it 5 and add a file "x" to the names below.
        EXPECT_EQ(counts.selected, 4u);
        EXPECT_EQ(folder_names(out), (Names{"old", "old.enc", "x.enc", "y", "y.enc"}));
        EXPECT_EQ(read_bytes(out / "x.enc"), x_once);
        EXPECT_EQ(read_bytes(out / "old"), "x content");
        EXPECT_EQ(read_bytes(out / "y"), "y before");
        ASSERT_EQ(dialogs.boxes.size(), 2u);
        EXPECT_EQ(dialogs.boxes[0].title, "File Exists");
        EXPECT_EQ(dialogs.boxes[1],
                  (RecordedBox{Kind::warning, "Completed with problems",
                               "Decryption finished, but some files were not decrypted.\n"
                               "Decrypted: 3 of 4\n"
                               "Skipped, output already exists: 1"}));
    }
}

TEST_F(FolderRun, BusyOnlyWhileWorking)
{
    make_file("a.txt");
    run(folder_encryption, "pw", input.path(), output.path());
    // Exactly one switch on and one off, in that order; a run that ended while still busy would
    // lack the second value.
    EXPECT_EQ(dialogs.busy_changes, (std::vector<bool>{true, false}));
}

// Where the window breathes is set by the run's pauses, not by how long its
// work takes: at an interval of zero it breathes at every pause (between
// files, between groups of keys), at one longer than the run only once.
TEST_F(FolderRun, TheWindowBreathesAfterTheChooserThenAtPausesWhileFilesAreWritten)
{
    constexpr std::size_t file_count = 40;
    for (std::size_t i = 0; i < file_count; ++i) {
        make_file("file" + std::to_string(i));
    }
    dialogs = ScriptedDialogs({input.path(), output.path()});
    dialogs.set_breathing_interval(std::chrono::steady_clock::duration::zero());
    std::vector<std::size_t> outputs_at_breath;
    dialogs.at_breath = [&] { outputs_at_breath.push_back(folder_names(output.path()).size()); };
    run_folder_operation(folder_encryption, "pw", dialogs);

    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{encryption_success});
    ASSERT_FALSE(outputs_at_breath.empty());
    EXPECT_EQ(outputs_at_breath.front(), 0u) << "the first breath comes before any file";
    // Breaths between groups of one batch's keys come before its files are
    // published, so the count may stay the same between two breaths.
    EXPECT_TRUE(std::is_sorted(outputs_at_breath.begin(), outputs_at_breath.end()));
    EXPECT_TRUE(
        std::any_of(outputs_at_breath.begin(), outputs_at_breath.end(),
                    [](std::size_t outputs) { return outputs > 0 && outputs < file_count; }))
        << "no breath while files were being written";

    // Only the breath after the chooser is not held to the interval.
    TempFolder again;
    dialogs = ScriptedDialogs({input.path(), again.path()});
    dialogs.set_breathing_interval(std::chrono::hours(1));
    run_folder_operation(folder_encryption, "pw", dialogs);
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{encryption_success});
    EXPECT_EQ(dialogs.breaths.size(), 1u);

    // Cancelled at the second chooser, a run does no work and needs no breath.
    dialogs = ScriptedDialogs({input.path(), std::nullopt});
    run_folder_operation(folder_encryption, "pw", dialogs);
    EXPECT_TRUE(dialogs.breaths.empty());
}

// However often the work pauses, the window breathes at most once per
// interval; the loop runs until the breaths have come, however long that is.
TEST(Breathing, ComesAtMostOncePerInterval)
{
    constexpr std::chrono::milliseconds interval{20};
    constexpr std::size_t wanted = 4;
    ScriptedDialogs dialogs;
    dialogs.set_breathing_interval(interval);
    dialogs.breathe_now();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (dialogs.breaths.size() < wanted && std::chrono::steady_clock::now() < give_up) {
        dialogs.breathe_if_due();
    }
    ASSERT_EQ(dialogs.breaths.size(), wanted);
    for (std::size_t i = 1; i < wanted; ++i) {
        EXPECT_GE(dialogs.breaths[i] - dialogs.breaths[i - 1], interval) << "breath " << i;
    }
}

TEST_F(FolderRun, ABlankPasswordIsAccepted)
{
    make_file("a.txt", "blank");
    // Only an empty password is refused. Three spaces must pass as they are: a check that trimmed
    // first would see nothing left and show the error box.
    run(folder_encryption, "   ", input.path(), output.path());
    EXPECT_EQ(dialogs.boxes, std::vector<RecordedBox>{encryption_success});
    TempFolder back;
    run(folder_decryption, "   ", output.path(), back.path());
    EXPECT_EQ(read_bytes(back / "a.txt"), "blank");
}

TEST(RunReport, ListsOnlyTheCountsThatAreNotZero)
{
    // The four outcomes add up to the selection: 4 + 1 + 2 + 2 = 9. The folder count is set
    // directly and not through add_unreadable_folder, so no folder names follow it in the text.
    RunCounts counts;
    counts.selected = 9;
    counts.written = 4;
    counts.output_existed = 1;
    counts.not_regular = 2;
    counts.failed = 2;
    counts.unreadable_folders = 3;
    EXPECT_EQ(problems_text("Headline.", "Encrypted", counts),
              "Headline.\nEncrypted: 4 of 9\nSkipped, output already exists: 1\n"
              "Skipped, not a regular file: 2\nFailed: 2\nFolders that could not be read: 3");
    EXPECT_FALSE(counts.all_done());
    // Three selected and three written is complete. In the next line nothing was selected, but a
    // single 1 in the last count is enough to deny it.
    EXPECT_TRUE((RunCounts{3, 3, 0, 0, 0, 0}).all_done());
    EXPECT_FALSE((RunCounts{0, 0, 0, 0, 0, 1}).all_done());
}

TEST(RunReport, NamesTheFirstFiveUnreadableFoldersAndCountsTheRest)
{
    const std::string five = "\nlocked-0\nlocked-1\nlocked-2\nlocked-3\nlocked-4";
    // The cases sit around the limit of five names: at 5 all are listed with no closing line, at 6
    // the rest is 1, and at 12 it is 12 - 5 = 7.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {1, "Folders that could not be read: 1\nlocked-0"},
        {5, "Folders that could not be read: 5" + five},
        {6, "Folders that could not be read: 6" + five + "\nand 1 more"},
        {12, "Folders that could not be read: 12" + five + "\nand 7 more"},
    };
    for (const auto& [folders, lines] : cases) {
        RunCounts counts;
        // Equal counts keep the lines about skipped and failed files out, so the folder lines
        // follow the headline count directly.
        counts.selected = counts.written = 2;
        for (std::size_t i = 0; i < folders; ++i) {
            counts.add_unreadable_folder("locked-" + std::to_string(i));
        }
        EXPECT_EQ(problems_text("Headline.", "Decrypted", counts),
                  "Headline.\nDecrypted: 2 of 2\n" + lines);
    }
}

}  // namespace
}  // namespace quillfen
