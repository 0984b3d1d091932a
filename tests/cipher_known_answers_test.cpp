// Known answers from published sources for the two primitives of the format.

#include "cipher/aes_cbc.h"
#include "cipher/key_derivation.h"
#include "cipher/openssl_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillfen {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

struct Pbkdf2Case {
    std::string password;
    std::string salt;
    unsigned iterations;
    std::string expected_hex;
};

// PBKDF2-HMAC-SHA256 vectors: the widely published "password"/"salt" set
// (also in OpenSSL's own KDF test data), the embedded-NUL case, and RFC 7914
// section 11.
const Pbkdf2Case pbkdf2_cases[] = {
    {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
    {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
    {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
     "89b69d0516f829893c696226650a8687"},
    {"passwd", "salt", 1,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
};

TEST(KnownAnswers, Pbkdf2HmacSha256)
{
    for (const auto& c : pbkdf2_cases) {
        const auto expected = from_hex(c.expected_hex);
        const SecureBuffer key =
            pbkdf2_hmac_sha256(c.password, bytes_of(c.salt), c.iterations, expected.size());
        EXPECT_EQ(std::vector<std::uint8_t>(key.data(), key.data() + key.size()), expected)
            << "password of " << c.password.size() << " bytes, " << c.iterations << " iterations";
    }
}

TEST(KnownAnswers, GenerateKeyIsPbkdf2AtOneHundredThousandIterations)
{
    const auto salt = bytes_of("0123456789abcdef");
    const SecureBuffer key = generate_key("correct horse", salt);
    const SecureBuffer reference = pbkdf2_hmac_sha256("correct horse", salt, 100'000, 32);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.view(), reference.view());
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
