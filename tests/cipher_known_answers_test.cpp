// Known answers from published sources for AES-256-CBC, and generate_key as
// the format's PBKDF2 (whose own published vectors are in
// key_derivation_cross_check_test.cpp, for every way of computing it).

#include "cipher/cbc/aes_cbc.h"
#include "cipher/key_derivation.h"
#include "cipher/cipher_error.h"
#include "support/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillfen {
namespace {

using testing::bytes_of;
using testing::from_hex;

// The file format fixes the key: PBKDF2-HMAC-SHA256 of the password, the
// file's 16-byte salt, 100,000 iterations, 32 bytes. The expected key comes
// from the openssl tool with exactly those parameters, not from this code:
//   opts="-kdfopt digest:SHA256 -kdfopt salt:0123456789abcdef -kdfopt iter:100000"
//   openssl kdf -keylen 32 $opts -kdfopt pass:'correct horse' PBKDF2
// (OpenSSL 3.0.22; Python's hashlib.pbkdf2_hmac gives the same.)
TEST(KnownAnswers, GenerateKeyIsPbkdf2AtOneHundredThousandIterations)
{
    const auto salt = bytes_of("0123456789abcdef");
    const SecureBuffer key = generate_key("correct horse", salt);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(std::vector<std::uint8_t>(key.data(), key.data() + key.size()),
              from_hex("598115575ba5d2a06dee21a7385a6ae51987d1a385be638a4e5500827f665983"));
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt) and F.2.6 (CBC-AES256.Decrypt).
constexpr std::string_view nist_key =
    "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
constexpr std::string_view nist_iv = "000102030405060708090a0b0c0d0e0f";
constexpr std::string_view nist_plaintext =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
constexpr std::string_view nist_ciphertext =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

TEST(KnownAnswers, Aes256CbcBothWaysInOneCallAndBlockByBlock)
{
    const auto key = from_hex(nist_key);
    const auto iv = from_hex(nist_iv);
    const auto plaintext = from_hex(nist_plaintext);
    const auto ciphertext = from_hex(nist_ciphertext);

    for (const auto direction : {AesCbc::Direction::encrypt, AesCbc::Direction::decrypt}) {
        const auto& in = direction == AesCbc::Direction::encrypt ? plaintext : ciphertext;
        const auto& expected = direction == AesCbc::Direction::encrypt ? ciphertext : plaintext;

        std::vector<std::uint8_t> whole(in.size());
        AesCbc(direction, key, iv).update(in, whole);
        EXPECT_EQ(whole, expected);

        // The chain must carry over between calls, and work in place.
        std::vector<std::uint8_t> in_place = in;
        AesCbc cipher(direction, key, iv);
        for (std::size_t offset = 0; offset < in_place.size(); offset += 16) {
            const auto block = std::span(in_place).subspan(offset, 16);
            cipher.update(block, block);
        }
        EXPECT_EQ(in_place, expected);
    }
}

TEST(KnownAnswers, CipherRefusesShortKeysIvsAndPartialBlocks)
{
    const auto key = from_hex(nist_key);
    const auto iv = from_hex(nist_iv);
    EXPECT_THROW(AesCbc(AesCbc::Direction::decrypt, std::span(key).first(31), iv), CipherError);
    EXPECT_THROW(AesCbc(AesCbc::Direction::decrypt, key, std::span(iv).first(15)), CipherError);
    std::vector<std::uint8_t> partial(17);
    AesCbc cipher(AesCbc::Direction::decrypt, key, iv);
    EXPECT_THROW(cipher.update(partial, partial), CipherError);
}

}  // namespace
}  // namespace quillfen
