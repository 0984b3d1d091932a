// Files that end early (cannot be opened, their output exists) and late
// (changed while the batch's keys are derived) in one batch with files that
// are written: every box comes in listing order, one per file, and every
// file ends as it would one at a time.

#include "cipher/file_batch.h"
#include "support/fault_fixture.h"
#include "folders/run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// Runs one folder operation over seven files with assigned fates plus the fixture's own file, then
// compares every box shown, in order, with a list built from the same directory listing. The fates
// map drives both halves: it decides which outputs exist beforehand and what the seams do to the
// sources during the run, and later which box each source should have caused. The listing has to
// be taken before the run, since the run itself removes a source.
enum class Fate { written, output_exists, changed_meanwhile, gone_before_opening };

// The parameter is true for decrypting and false for encrypting.
class BatchOrder : public FaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BatchOrder, BoxesComeInListingOrderWhateverEndsAFile)
{
    const bool decrypting = GetParam();
    const std::map<std::string, Fate> fates = {
        {"a", Fate::written}, {"b", Fate::output_exists},       {"c", Fate::changed_meanwhile},
        {"d", Fate::written}, {"e", Fate::gone_before_opening}, {"f", Fate::output_exists},
        {"g", Fate::written},
    };
    for (const auto& [name, fate] : fates) {
        // Size and pattern both depend on the letter, so no two files are alike: "a" (97) gets
        // 3097 bytes, "g" (103) gets 3103.
        write_bytes(input / name, pattern_bytes(3000 + name[0], name[0]));
    }
    if (decrypting) {
        make_input_encrypted();
    }
    const auto source_of = [&](const std::string& name) {
        return input / (decrypting ? name + ".enc" : name);
    };
    const auto output_of = [&](const std::string& name) {
        return output / (decrypting ? name : name + ".enc");
    };
    // The name of a source's plain content: "a" for "a" and for "a.enc".
    const auto name_of = [&](const fs::path& source) {
        // stem() drops only the last extension, so "good.txt.enc" gives "good.txt".
        return (decrypting ? source.stem() : source.filename()).string();
    };
    const auto fate_of = [&](const fs::path& source) {
        const auto found = fates.find(name_of(source));
        // The fixture's good.txt has no entry in the map and is expected to be written.
        return found == fates.end() ? Fate::written : found->second;
    };
    for (const auto& [name, fate] : fates) {
        if (fate == Fate::output_exists) {
            write_bytes(output_of(name), "there before the run");
        }
    }

    FileBatchSeams seams;
    seams.before_open = [&](const fs::path& file) {
        if (fate_of(file) == Fate::gone_before_opening) {
            fs::remove(file);
        }
    };
    // Keeps the largest number of keys asked for in one call, as evidence that files really were
    // processed together.
    std::size_t widest_run = 0;
    seams.derive_keys = [&](std::span<const KeyRequest> requests) {
        widest_run = std::max(widest_run, requests.size());
        // 48 bytes is the 32-byte salt and IV plus one block, still a well-formed length for an
        // encrypted file, so only the change itself can be the complaint.
        fs::resize_file(source_of("c"), 48);
        return derive_keys(requests);
    };
    // The order the walk will meet them in.
    std::vector<fs::path> listing;
    // Directory order is unspecified and need not be the map's alphabetical order, so the
    // expectation follows the folder's own order.
    for (const auto& entry : fs::directory_iterator(input)) {
        listing.push_back(entry.path());
    }
    ScriptedDialogs dialogs({input, output});
    const RunCounts counts = run_folder_operation(
        decrypting ? folder_decryption : folder_encryption, fault_password, dialogs, seams);
    // a, d, g and good.txt are written; b and f exist already; c and e fail.
    EXPECT_EQ(counts.written, 4u);
    EXPECT_EQ(counts.output_existed, 2u);
    EXPECT_EQ(counts.failed, 2u);

    const std::string_view prefix = decrypting ? decryption_error : encryption_error;
    const std::string_view doing = decrypting ? "cannot decrypt" : "cannot encrypt";
    std::vector<std::string> expected;
    for (const fs::path& source : listing) {
        switch (fate_of(source)) {
        case Fate::written:
            EXPECT_TRUE(fs::exists(output_of(name_of(source)))) << source;
            break;
        case Fate::output_exists:
            expected.push_back(std::string(decrypting ? "Decrypted" : "Encrypted") +
                               " file already exists: " + output_of(name_of(source)).string());
            break;
        case Fate::changed_meanwhile:
            expected.push_back(
                error_text(prefix, doing, source, "the file changed while it was being read"));
            EXPECT_FALSE(fs::exists(output_of(name_of(source))));
            break;
        case Fate::gone_before_opening:
            expected.push_back(
                error_text(prefix, "cannot open", source, "No such file or directory"));
            break;
        }
    }
    const FolderOperation& operation = decrypting ? folder_decryption : folder_encryption;
    // The closing box follows all the files' boxes; its 8 selected are 4 + 2 + 2.
    expected.push_back(
        problems_text(operation.problems_headline, operation.written_label,
                      {.selected = 8, .written = 4, .output_existed = 2, .failed = 2}));
    std::vector<std::string> shown;
    for (const RecordedBox& box : dialogs.boxes) {
        shown.push_back(box.text);
    }
    // Comparing whole lists catches a missing, extra or misplaced box as well as a wrong text.
    EXPECT_EQ(shown, expected);
    // With a width of 1 no two files can share a batch, so nothing is asked there.
    if (file_batch_width() >= 2) {
        EXPECT_GE(widest_run, 2u) << "the files never shared a batch";
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, BatchOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "decrypt" : "encrypt"; });

}  // namespace
}  // namespace quillfen::testing
