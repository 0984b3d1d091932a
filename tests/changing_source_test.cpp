// Faults on the source side of a run: a file deleted or cut short after the
// walk listed it, one that changes after it was opened, and symbolic links
// that loop. Each gives the file's error box with a reason a person can act
// on, the batch goes on and the closing box counts it.

#include "cipher/file_cipher.h"
#include "cipher/file_cipher_seam.h"
#include "cipher/key_derivation.h"
#include "fault_fixture.h"
#include "source_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quillfen::testing {
namespace {

namespace fs = std::filesystem;

// What a test does to a file after the walk has listed it and before the
// per-file operation opens it (a plain function pointer cannot capture).
std::function<void(const fs::path&)> interfere;

FileOutcome encrypt_after_interference(const fs::path& file, std::string_view password,
                                       const fs::path& output_folder, Dialogs& dialogs)
{
    interfere(file);
    return encrypt_file(file, password, output_folder, dialogs);
}

FileOutcome decrypt_after_interference(const fs::path& file, std::string_view password,
                                       const fs::path& output_folder, Dialogs& dialogs)
{
    interfere(file);
    return decrypt_file(file, password, output_folder, dialogs);
}

TEST_F(FaultTest, SourceDeletedBetweenListingAndReading)
{
    write_bytes(input / "victim.txt", pattern_bytes(100));
    FolderOperation operation = folder_encryption;
    operation.per_file = &encrypt_after_interference;
    interfere = [](const fs::path& file) {
        if (file.filename() == "victim.txt") {
            fs::remove(file);
        }
    };
    const SortedBoxes boxes = run(operation);

    EXPECT_EQ(boxes.errors, std::vector<std::string>{error_text(encryption_error, "cannot open",
                                                                input / "victim.txt",
                                                                "No such file or directory")});
    EXPECT_EQ(boxes.closing, encryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt.enc"});
    EXPECT_EQ(read_bytes(input / "good.txt"), pattern_bytes(5000));
}

// An 80-byte encrypted file (40 bytes of content, all 'A') cut to a new size
// (or grown: 88 bytes).
// 'A' is 0x41, so a cut at a block boundary leaves a last block that cannot
// be padding whatever the key.
struct Cut {
    std::uintmax_t new_size;
    std::string reason;

    friend void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.new_size << " bytes"; }
};

class EncryptedSourceCut : public FaultTest, public ::testing::WithParamInterface<Cut> {
protected:
    void SetUp() override
    {
        FaultTest::SetUp();
        write_bytes(input / "victim", std::string(40, 'A'));
        make_input_encrypted();
        ASSERT_EQ(fs::file_size(input / "victim.enc"), 80u);
    }
};

TEST_P(EncryptedSourceCut, AfterTheListing)
{
    const std::uintmax_t new_size = GetParam().new_size;
    FolderOperation operation = folder_decryption;
    operation.per_file = &decrypt_after_interference;
    interfere = [new_size](const fs::path& file) {
        if (file.filename() == "victim.enc") {
            fs::resize_file(file, new_size);
        }
    };
    const SortedBoxes boxes = run(operation);

    EXPECT_EQ(boxes.errors,
              std::vector<std::string>{std::string(decryption_error) + GetParam().reason});
    EXPECT_EQ(boxes.closing, decryption_problems(1, 2, 1));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EncryptedSourceCut,
    ::testing::Values(Cut{0, "the file is too short to be an encrypted file"},
                      Cut{20, "the file is too short to be an encrypted file"},
                      Cut{32, "the file holds no encrypted data after its salt and IV"},
                      Cut{40, "the encrypted data is not a whole number of 16-byte blocks"},
                      Cut{64, "wrong password or damaged file"}));

// The same cuts made after the file was opened and its size taken, once its
// salt and IV have been read: while the key is derived.
std::function<void()> while_deriving_key;

SecureBuffer key_with_interference(std::string_view password, std::span<const std::uint8_t> salt)
{
    while_deriving_key();
    return generate_key(password, salt);
}

class EncryptedSourceCutWhileOpen : public EncryptedSourceCut {};

TEST_P(EncryptedSourceCutWhileOpen, AfterItsSizeWasTaken)
{
    const fs::path victim = input / "victim.enc";
    const std::uintmax_t new_size = GetParam().new_size;
    while_deriving_key = [&] { fs::resize_file(victim, new_size); };
    ScriptedDialogs dialogs;
    EXPECT_EQ(decrypt_file_with_key_derivation(victim, fault_password, output, dialogs,
                                               &key_with_interference),
              FileOutcome::failed);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, std::string(decryption_error) + GetParam().reason);
    EXPECT_TRUE(folder_names(output).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EncryptedSourceCutWhileOpen,
    ::testing::Values(Cut{20, "the file holds no encrypted data after its salt and IV"},
                      Cut{32, "the file holds no encrypted data after its salt and IV"},
                      Cut{40, "the encrypted data is not a whole number of 16-byte blocks"},
                      Cut{64, "wrong password or damaged file"},
                      Cut{88, "the encrypted data is not a whole number of 16-byte blocks"}));

TEST_F(FaultTest, SymbolicLinkLoops)
{
    fs::create_symlink("self", input / "self");
    fs::create_symlink("pong", input / "ping");
    fs::create_symlink("ping", input / "pong");
    const SourceSnapshot before(input);
    const SortedBoxes boxes = run(folder_encryption);

    std::vector<std::string> expected;
    for (const char* name : {"ping", "pong", "self"}) {
        expected.push_back(error_text(encryption_error, "cannot open", input / name,
                                      "Too many levels of symbolic links"));
    }
    EXPECT_EQ(boxes.errors, expected);
    EXPECT_EQ(boxes.closing, encryption_problems(1, 4, 3));
    EXPECT_EQ(folder_names(output), std::vector<std::string>{"good.txt.enc"});
    EXPECT_EQ(SourceSnapshot(input), before);
}

}  // namespace
}  // namespace quillfen::testing
