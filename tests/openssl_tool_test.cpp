// Interoperability with an implementation no one here wrote: the openssl
// command-line tool derives the key and runs AES-256-CBC on its own.

#include "cipher/file_cipher.h"
#include "support/hex.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::pattern_bytes;
using testing::read_bytes;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::to_hex;
using testing::write_bytes;

// Runs a command whose arguments are all hex digits or paths made by the
// test itself, and returns its standard output.
std::string run(const std::string& command)
{
    // The deleter closes the pipe if an exception leaves the read loop, so the child is still
    // waited for.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string output;
    std::array<char, 4096> buffer{};
    // A read of zero bytes ends the loop, at end of output or on a read error alike.
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
        output.append(buffer.data(), got);
    }
    // Ownership is released first so that the pipe is closed exactly once, here, where the exit
    // status can be seen; the deleter would discard it. A tool that fails therefore throws instead
    // of passing for one that printed little.
    if (::pclose(pipe.release()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    return output;
}

// Derives the 32-byte key with the tool alone and returns it as 64 lower-case hex digits, the form
// the -K option takes in both tests.
std::string openssl_key_hex(std::string_view password, std::string_view salt)
{
    // Passed as hex, so no password text ever meets the shell.
    std::string key =
        run("openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt hexpass:" + to_hex(password) +
            " -kdfopt hexsalt:" + to_hex(salt) + " -kdfopt iter:100000 PBKDF2");
    // The tool prints byte pairs with colons between them and a line end, so "AB:0F" becomes
    // "ab0f".
    std::string hex;
    for (const char c : key) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return hex;
}

// The blanks at both ends would expose trimming, and the third password has two-byte and four-byte
// UTF-8 sequences. Its literal is split because the "e" is itself a hex digit and would be read as
// part of the escape before it.
const std::string passwords[] = {"simple", "  blanks  ",
                                 "gr\xC3\xBC\xC3\x9F"
                                 "e \xF0\x9F\x94\x92",
                                 std::string(64, 'p') /* a whole HMAC block */};

TEST(OpensslTool, DecryptsWhatTheProgramWrites)
{
    if (std::system("openssl version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the openssl tool is not installed";
    }
    // Sizes around the padding's edges: 0 and 16 bytes each gain a whole block of 16, while 15
    // gains a single byte.
    for (const std::size_t size : {0u, 15u, 16u, 1000u, (1u << 20) + 3u}) {
        for (const auto& password : passwords) {
            TempFolder folder;
            const std::string content = pattern_bytes(size);
            write_bytes(folder / "plain", content);
            ScriptedDialogs dialogs;
            ASSERT_EQ(encrypt_file(folder / "plain", password, folder.path(), dialogs),
                      FileOutcome::written);
            const std::string sealed = read_bytes(folder / "plain.enc");
            // The file is 16 bytes of salt, 16 of IV, then ciphertext. The tool is given the bare
            // ciphertext, since with -K and -iv it expects no header.
            write_bytes(folder / "ciphertext", sealed.substr(32));
            const std::string key = openssl_key_hex(password, sealed.substr(0, 16));
            run("openssl enc -d -aes-256-cbc -K " + key + " -iv " + to_hex(sealed.substr(16, 16)) +
                " -in " + (folder / "ciphertext").string() + " -out " + (folder / "back").string());
            // Compared inside EXPECT_TRUE so that a mismatch reports the size, not up to a
            // mebibyte of binary content.
            EXPECT_TRUE(read_bytes(folder / "back") == content) << size << " bytes";
        }
    }
}

TEST(OpensslTool, WritesWhatTheProgramDecrypts)
{
    if (std::system("openssl version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the openssl tool is not installed";
    }
    // The fixed seed repeats the same salts and IVs on every run; declared outside the loops, it
    // moves on from case to case.
    std::mt19937 generator(42);
    for (const std::size_t size : {0u, 31u, 32u, 70000u}) {
        for (const auto& password : passwords) {
            TempFolder folder;
            std::string salt(16, '\0');
            std::string iv(16, '\0');
            for (char& c : salt)
                c = static_cast<char>(generator());
            for (char& c : iv)
                c = static_cast<char>(generator());
            const std::string content = pattern_bytes(size, 3);
            write_bytes(folder / "plain", content);
            const std::string key = openssl_key_hex(password, salt);
            run("openssl enc -aes-256-cbc -K " + key + " -iv " + to_hex(iv) + " -in " +
                (folder / "plain").string() + " -out " + (folder / "ciphertext").string());
            // The tool writes ciphertext only, so the header the program reads is put in front by
            // hand, salt before IV.
            write_bytes(folder / "made-by-openssl.enc",
                        salt + iv + read_bytes(folder / "ciphertext"));

            TempFolder out;
            ScriptedDialogs dialogs;
            ASSERT_EQ(decrypt_file(folder / "made-by-openssl.enc", password, out.path(), dialogs),
                      FileOutcome::written);
            EXPECT_TRUE(read_bytes(out / "made-by-openssl") == content) << size << " bytes";
        }
    }
}

}  // namespace
}  // namespace quillfen
