// encrypt_file and decrypt_file: the bytes on disk, the round trip, names,
// existing outputs and malformed encrypted files.

#include "cipher/file_format.h"
#include "cipher/file_cipher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::pattern_bytes;
using testing::read_bytes;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::write_bytes;
using Kind = testing::RecordedBox::Kind;

// Runs encrypt_file and decrypt_file on real files in temporary folders and compares the returned
// FileOutcome, the boxes recorded by ScriptedDialogs and what is left on disk. In a round trip a
// plaintext goes from one folder through a second to a third, since an output name already taken
// is refused rather than overwritten. The fixture supplies those folders and one dialogs object,
// and tests that repeat a name or count boxes per attempt make their own. The last test needs no
// encryption here, as it decrypts a stored file.
constexpr std::size_t chunk = std::size_t{1} << 20;

// GoogleTest builds a new fixture for each TEST_F, so files and boxes from one test are not seen
// by the next. Within one test they do accumulate.
class FileCipher : public ::testing::Test {
protected:
    // Returns the full path of the file it wrote, so the call can stand directly as the source
    // argument of encrypt_file or decrypt_file.
    fs::path source(const std::string& name, std::string_view content)
    {
        const fs::path path = sources / name;
        write_bytes(path, content);
        return path;
    }

    TempFolder sources;
    TempFolder encrypted;
    TempFolder decrypted;
    // Collects boxes across all calls in a test, so an empty list at the end means that none of
    // those calls reported anything.
    ScriptedDialogs dialogs;
};

TEST_F(FileCipher, RoundTripsEverySizeWithTheFormatsLength)
{
    // The sizes sit on both sides of the 16-byte block and of the 1 MiB mark. Padding always adds
    // 1 to 16 bytes, so chunk - 1 pads to exactly one chunk, while chunk itself grows by a whole
    // block. 3 * chunk - 17 pads by one byte to 3 * chunk - 16.
    const std::size_t sizes[] = {
        0, 1, 15, 16, 17, 31, 32, 33, chunk - 1, chunk, chunk + 1, 2 * chunk + 16, 3 * chunk - 17};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE("content of " + std::to_string(size) + " bytes");
        // The size in the name keeps the outputs apart. With one shared name, the second pass
        // would end in FileOutcome::exists.
        const std::string name = "file-" + std::to_string(size) + ".bin";
        const std::string content = pattern_bytes(size);
        ASSERT_EQ(encrypt_file(source(name, content), "pw", encrypted.path(), dialogs),
                  FileOutcome::written);
        const fs::path sealed = encrypted / (name + ".enc");
        EXPECT_EQ(fs::file_size(sealed), format::encrypted_size(size));
        ASSERT_EQ(decrypt_file(sealed, "pw", decrypted.path(), dialogs), FileOutcome::written);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch,
        // and they can be megabytes long.
        EXPECT_TRUE(read_bytes(decrypted / name) == content);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
    // Salt and IV take 32 bytes, and the content is padded up to the next whole block. 0 and 15
    // bytes both give 32 + 16 = 48, but 16 bytes need a further block of padding: 32 + 32 = 64.
    EXPECT_EQ(format::encrypted_size(0), 48u);
    EXPECT_EQ(format::encrypted_size(15), 48u);
    EXPECT_EQ(format::encrypted_size(16), 64u);
}

TEST_F(FileCipher, EveryEncryptionDrawsItsOwnSaltAndIv)
{
    const fs::path photo = source("photo.jpg", pattern_bytes(1000));
    // Both encryptions produce the name photo.jpg.enc, so the second one needs a folder of its
    // own.
    TempFolder second;
    encrypt_file(photo, "pw", encrypted.path(), dialogs);
    encrypt_file(photo, "pw", second.path(), dialogs);
    const std::string a = read_bytes(encrypted / "photo.jpg.enc");
    const std::string b = read_bytes(second / "photo.jpg.enc");
    // Bytes 0 to 15 are the salt, 16 to 31 the IV, and the encrypted data starts at 32.
    EXPECT_NE(a.substr(0, 16), b.substr(0, 16)) << "salt";
    EXPECT_NE(a.substr(16, 16), b.substr(16, 16)) << "iv";
    EXPECT_NE(a.substr(0, 16), a.substr(16, 16)) << "salt and iv are separate draws";
    EXPECT_NE(a.substr(32), b.substr(32));

    TempFolder back;
    // The copies are decrypted in the reverse order of their making, so each must be opened with
    // the salt and IV in its own header, not with values left over from the latest encryption.
    decrypt_file(second / "photo.jpg.enc", "pw", back.path(), dialogs);
    decrypt_file(encrypted / "photo.jpg.enc", "pw", decrypted.path(), dialogs);
    EXPECT_EQ(read_bytes(back / "photo.jpg"), read_bytes(photo));
    EXPECT_EQ(read_bytes(decrypted / "photo.jpg"), read_bytes(photo));
}

TEST_F(FileCipher, PasswordsAreUsedAsTypedAndAsUtf8)
{
    // The third password mixes ASCII with two-byte and four-byte UTF-8 sequences. Blanks count as
    // characters, so three of them are a password like any other.
    const std::string passwords[] = {
        "  blanks around  ", "   ",
        "p\xC3\xA4sswort \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xF0\x9F\x94\x91", std::string(200, 'x')};
    const std::string content = pattern_bytes(100);
    const fs::path file = source("notes.txt", content);
    for (const auto& password : passwords) {
        TempFolder out;
        TempFolder back;
        ASSERT_EQ(encrypt_file(file, password, out.path(), dialogs), FileOutcome::written);
        ASSERT_EQ(decrypt_file(out / "notes.txt.enc", password, back.path(), dialogs),
                  FileOutcome::written);
        EXPECT_EQ(read_bytes(back / "notes.txt"), content);

        // The same text with its last character changed is another password.
        TempFolder wrong;
        std::string other = password;
        // Works on the last byte, not the last character, and needs a password that is not empty.
        // Three blanks become two blanks and an x, the row of x ends in y, and the multi-byte
        // password ends in a broken sequence.
        other.back() = other.back() == 'x' ? 'y' : 'x';
        const auto outcome = decrypt_file(out / "notes.txt.enc", other, wrong.path(), dialogs);
        // Either outcome is accepted, because a wrong key can by chance produce valid padding.
        // What may not happen is that the original content comes back.
        if (outcome == FileOutcome::written) {
            EXPECT_NE(read_bytes(wrong / "notes.txt"), content);
        }
    }
}

TEST_F(FileCipher, WrongPasswordsNeverYieldThePlaintext)
{
    const std::string content = pattern_bytes(5000);
    encrypt_file(source("secret.txt", content), "right", encrypted.path(), dialogs);
    int rejected = 0;
    for (int i = 0; i < 20; ++i) {
        // A new folder and new dialogs for each try: an accidental success leaves secret.txt
        // behind, which would turn later tries into FileOutcome::exists, and the box count below
        // has to start at zero.
        TempFolder out;
        ScriptedDialogs wrong_dialogs;
        const auto outcome = decrypt_file(encrypted / "secret.txt.enc",
                                          "wrong-" + std::to_string(i), out.path(), wrong_dialogs);
        if (outcome == FileOutcome::written) {
            // Padding that happens to check out: the rare case the format cannot catch.
            EXPECT_NE(read_bytes(out / "secret.txt"), content);
            continue;
        }
        ++rejected;
        ASSERT_EQ(wrong_dialogs.boxes.size(), 1u);
        EXPECT_EQ(wrong_dialogs.boxes[0],
                  (testing::RecordedBox{Kind::error, "Error",
                                        "An error occurred during decryption: cannot decrypt " +
                                            (encrypted / "secret.txt.enc").string() +
                                            ": wrong password or damaged file"}));
        EXPECT_TRUE(folder_names(out.path()).empty()) << "nothing written, not even a temporary";
    }
    // A random last block has valid padding about once in 256 times, so nearly all 20 tries should
    // be rejected. The loose bound of 11 or more keeps the test from failing by bad luck.
    EXPECT_GT(rejected, 10);
}

TEST_F(FileCipher, MalformedEncryptedFilesFailAndWriteNothing)
{
    struct Case {
        std::size_t size;
        std::string_view description;
    };
    // The message depends on where the size falls. 31 is one byte short of the salt and IV, 32 is
    // exactly those and nothing more, and beyond that the rest must divide by 16: 33 leaves 1
    // byte, 40 leaves 8, and 81 leaves 49, three blocks and one byte.
    const Case cases[] = {
        {0, "the file is too short to be an encrypted file"},
        {31, "the file is too short to be an encrypted file"},
        {32, "the file holds no encrypted data after its salt and IV"},
        {33, "the encrypted data is not a whole number of 16-byte blocks"},
        {40, "the encrypted data is not a whole number of 16-byte blocks"},
        {32 + 16 * 3 + 1, "the encrypted data is not a whole number of 16-byte blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ScriptedDialogs boxes;
        const fs::path broken = source("broken.bin.enc", pattern_bytes(c.size));
        EXPECT_EQ(decrypt_file(broken, "pw", decrypted.path(), boxes), FileOutcome::failed);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, Kind::error);
        EXPECT_EQ(boxes.boxes[0].title, "Error");
        EXPECT_EQ(boxes.boxes[0].text, "An error occurred during decryption: cannot decrypt " +
                                           broken.string() + ": " + std::string(c.description));
        // The output folder is shared by all cases, so this also shows that no earlier case left
        // anything.
        EXPECT_TRUE(folder_names(decrypted.path()).empty());
    }
}

TEST_F(FileCipher, OnlyTheFinalSuffixIsRemoved)
{
    // In a.encrypted.txt.enc the first ".enc" is at index 1, so cutting at the first match would
    // damage the name. Read from right to left, the first pair shows that a source already ending
    // in ".enc" still gets a second suffix.
    const struct {
        std::string encrypted_name;
        std::string decrypted_name;
    } cases[] = {{"notes.enc.enc", "notes.enc"},
                 {"a.encrypted.txt.enc", "a.encrypted.txt"},
                 {".hidden.enc", ".hidden"}};
    for (const auto& c : cases) {
        const std::string content = pattern_bytes(64);
        encrypt_file(source(c.decrypted_name, content), "pw", encrypted.path(), dialogs);
        ASSERT_TRUE(fs::exists(encrypted / c.encrypted_name));
        ASSERT_EQ(decrypt_file(encrypted / c.encrypted_name, "pw", decrypted.path(), dialogs),
                  FileOutcome::written);
        EXPECT_EQ(read_bytes(decrypted / c.decrypted_name), content);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FileCipher, ANameThatLeavesNoNameOnceTheSuffixIsRemovedFails)
{
    constexpr std::string_view no_name_left = "removing \".enc\" from the name leaves no file name";
    // Without the suffix the first three names become an empty name, "." and "..", and the last
    // two mean the folder itself and its parent. For ".enc" fs::path::extension() is empty, so a
    // suffix test built on it would give the wrong reason.
    const struct {
        std::string name;
        std::string_view reason;
    } cases[] = {{".enc", no_name_left},
                 {"..enc", no_name_left},
                 {"...enc", no_name_left},
                 {"no-suffix", "the file name does not end in \".enc\""}};
    for (const auto& c : cases) {
        ScriptedDialogs boxes;
        // 48 bytes is the smallest valid size, salt and IV plus one block, so the length gives no
        // cause for failure and the name alone decides.
        const fs::path file = source(c.name, pattern_bytes(48));
        EXPECT_EQ(decrypt_file(file, "pw", decrypted.path(), boxes), FileOutcome::failed);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes[0].kind, Kind::error);
        EXPECT_EQ(boxes.boxes[0].text, "An error occurred during decryption: cannot decrypt " +
                                           file.string() + ": " + std::string(c.reason));
        EXPECT_TRUE(folder_names(decrypted.path()).empty());
    }
}

TEST_F(FileCipher, ExistingOutputsAreReportedAndLeftUntouched)
{
    const fs::path photo = source("photo.jpg", pattern_bytes(300));
    write_bytes(encrypted / "photo.jpg.enc", "precious");
    EXPECT_EQ(encrypt_file(photo, "pw", encrypted.path(), dialogs), FileOutcome::exists);
    EXPECT_EQ(read_bytes(encrypted / "photo.jpg.enc"), "precious");

    // The name in the encrypted folder is taken by the "precious" file, so a real encrypted copy
    // has to be made elsewhere.
    TempFolder elsewhere;
    encrypt_file(photo, "pw", elsewhere.path(), dialogs);
    write_bytes(decrypted / "photo.jpg", "also precious");
    EXPECT_EQ(decrypt_file(elsewhere / "photo.jpg.enc", "pw", decrypted.path(), dialogs),
              FileOutcome::exists);
    EXPECT_EQ(read_bytes(decrypted / "photo.jpg"), "also precious");

    // An existing output is a warning, not an error, and the box names the output rather than the
    // source. The order is that of the two refused calls; the successful encryption between them
    // adds no box.
    const std::vector<testing::RecordedBox> expected = {
        {Kind::warning, "File Exists",
         "Encrypted file already exists: " + (encrypted / "photo.jpg.enc").string()},
        {Kind::warning, "File Exists",
         "Decrypted file already exists: " + (decrypted / "photo.jpg").string()},
    };
    EXPECT_EQ(dialogs.boxes, expected);
    // The full listing also shows that a refused call leaves no temporary file beside the existing
    // one.
    EXPECT_EQ(folder_names(encrypted.path()), std::vector<std::string>{"photo.jpg.enc"});
    EXPECT_EQ(folder_names(decrypted.path()), std::vector<std::string>{"photo.jpg"});
}

TEST_F(FileCipher, AnOutputFolderThatIsAFileIsAnEncryptionError)
{
    const fs::path photo = source("photo.jpg", pattern_bytes(10));
    const fs::path not_a_folder = source("plain-file", "x");
    EXPECT_EQ(encrypt_file(photo, "pw", not_a_folder, dialogs), FileOutcome::failed);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, Kind::error);
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this prefix. The rest of the message is left open.
    EXPECT_EQ(dialogs.boxes[0].text.rfind("An error occurred during encryption: ", 0), 0u);
    EXPECT_EQ(read_bytes(not_a_folder), "x");
}

TEST_F(FileCipher, AnUnreadableSourceIsAnErrorEvenWhenItsOutputExists)
{
    write_bytes(encrypted / "missing.jpg.enc", "old");
    // Both a missing source and an existing output apply here, and the missing source must win:
    // failed with an error box, not exists with a warning.
    EXPECT_EQ(encrypt_file(sources / "missing.jpg", "pw", encrypted.path(), dialogs),
              FileOutcome::failed);
    EXPECT_EQ(decrypt_file(sources / "missing.jpg.enc", "pw", decrypted.path(), dialogs),
              FileOutcome::failed);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].kind, Kind::error);
    EXPECT_EQ(dialogs.boxes[0].text.rfind("An error occurred during encryption: cannot open ", 0),
              0u)
        << dialogs.boxes[0].text;
    EXPECT_NE(dialogs.boxes[0].text.find((sources / "missing.jpg").string()), std::string::npos);
    EXPECT_EQ(dialogs.boxes[1].text.rfind("An error occurred during decryption: cannot open ", 0),
              0u);
    EXPECT_EQ(read_bytes(encrypted / "missing.jpg.enc"), "old");
}

TEST_F(FileCipher, ADanglingLinkAtTheOutputCountsAsExisting)
{
    const fs::path target = encrypted / "nowhere";
    std::error_code error;
    // The error_code overload does not throw, so a system that refuses symbolic links, as Windows
    // may without the privilege, leads to a skip instead of a failure.
    fs::create_symlink(target, encrypted / "photo.jpg.enc", error);
    if (error) {
        GTEST_SKIP() << "symbolic links cannot be made here: " << error.message();
    }
    // fs::exists follows links and returns false for this one, so asking it alone would take the
    // name for free. The link itself has to count as the output.
    EXPECT_EQ(encrypt_file(source("photo.jpg", "data"), "pw", encrypted.path(), dialogs),
              FileOutcome::exists);
    EXPECT_FALSE(fs::exists(target)) << "written through the link";
    EXPECT_EQ(folder_names(encrypted.path()), std::vector<std::string>{"photo.jpg.enc"});
}

// An encrypted file made by the openssl tool, not by this program, decrypted
// here where the tool may be missing (a Windows build). It was made with:
//
//   salt=$(openssl rand -hex 16); iv=$(openssl rand -hex 16)
//   opts="-kdfopt digest:SHA256 -kdfopt hexsalt:$salt -kdfopt iter:100000"
//   key=$(openssl kdf -keylen 32 $opts -kdfopt pass:'grüne Brücke' PBKDF2 | tr -d :)
//   echo $salt$iv | xxd -r -p > golden.txt.enc
//   openssl enc -aes-256-cbc -K $key -iv $iv -in golden.txt >> golden.txt.enc
//
// (OpenSSL 3.0.19; salt a65c55f8ae5dbda16f6788e0d620f3c3, IV
// 5f253705fa2971eb1cb4ddb47c534e2e.) golden.txt is 100 bytes: seven blocks
// once padded.
TEST(GoldenFile, MadeByTheOpensslToolDecryptsToItsPlaintext)
{
    const fs::path data = QUILLFEN_TEST_DATA;
    const std::string plaintext = read_bytes(data / "golden.txt");
    ASSERT_EQ(plaintext.size(), 100u);
    // 100 bytes pad to 112, and with the 32 bytes of salt and IV the file must be 144 bytes long.
    ASSERT_EQ(fs::file_size(data / "golden.txt.enc"), format::encrypted_size(100));

    TempFolder decrypted;
    ScriptedDialogs dialogs;
    // The password literal is split before "cke" because a hex escape takes in every hex digit
    // that follows, and c is one. Joined up, the escape would read as \xBCc, which does not fit in
    // a char.
    ASSERT_EQ(decrypt_file(data / "golden.txt.enc",
                           "gr\xC3\xBCne Br\xC3\xBC"
                           "cke",
                           decrypted.path(), dialogs),
              FileOutcome::written);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(folder_names(decrypted.path()), std::vector<std::string>{"golden.txt"});
    EXPECT_EQ(read_bytes(decrypted / "golden.txt"), plaintext);
}

}  // namespace
}  // namespace quillfen
