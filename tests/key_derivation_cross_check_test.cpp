// Each way of computing one PBKDF2-HMAC-SHA256 key at any length held,
// directly, to published vectors and to OpenSSL's PKCS5_PBKDF2_HMAC over a
// generated table that crosses the lengths where SHA-256 and HMAC change
// behaviour. The key ways of the program, which all give 32-byte keys, are
// held to the same vectors in key_ways_test.cpp.

#include "cipher/kdf/key_ways.h"
#include "cipher/kdf/pbkdf2_sha256.h"
#include "support/hex.h"
#include "support/openssl_pbkdf2.h"
#include "support/pbkdf2_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillfen {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Derive = void (*)(std::string_view, std::span<const std::uint8_t>, unsigned,
                        std::span<std::uint8_t>);

using testing::bytes_of;
using testing::from_hex;
using testing::openssl_pbkdf2;

struct Way {
    const char* name;
    Derive derive;
    bool usable;
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

const Way ways[] = {
    {"ShaExtensions", &pbkdf2_sha256::derive_with_sha_extensions,
     key_way_usable(KeyWay::sha_extensions)},
    {"OpenSslContexts", &pbkdf2_sha256::derive_with_openssl, true},
};

class EachWay : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override
    {
        if (!GetParam().usable) {
            GTEST_SKIP() << "this processor has no SHA extensions";
        }
    }

    Bytes derive(std::string_view password, const Bytes& salt, unsigned iterations,
                 std::size_t length) const
    {
        // Poisoned, so that a way that leaves bytes unwritten cannot pass.
        Bytes key(length, 0xA5);
        GetParam().derive(password, salt, iterations, key);
        return key;
    }
};

TEST_P(EachWay, GivesThePublishedVectors)
{
    for (const auto& v : testing::published_pbkdf2_vectors) {
        const Bytes expected = from_hex(v.expected_hex);
        EXPECT_EQ(derive(v.password, bytes_of(v.salt), v.iterations, expected.size()), expected)
            << "password \"" << v.password << "\", " << v.iterations << " iterations";
    }
}

// Passwords of every length from 0 to 130 bytes: the 64-byte HMAC block
// boundary, where a longer key is hashed first, and beyond it a second
// SHA-256 block of that hash. Mixed ASCII and multi-byte UTF-8 text.
std::string password_of_length(std::size_t length, std::size_t seed)
{
    static const std::string pieces[] = {"a", "Z", "7", " ", "ü", "ß", "ключ", "密码", "🔑", "\t"};
    std::string password;
    for (std::size_t i = 0; password.size() < length; ++i) {
        password += pieces[(seed + i * 7) % std::size(pieces)];
    }
    password.resize(length);
    return password;
}

// Salts across SHA-256's padding edges once the 4-byte block index follows:
// 51 + 4 bytes still leave room for the length, 52 + 4 do not, 60 + 4 fill a
// block, and the longest spans more than one.
const std::size_t salt_lengths[] = {0, 1, 16, 51, 52, 60, 64, 100};
const std::size_t key_lengths[] = {32, 1, 31, 33, 64, 65};

TEST_P(EachWay, AgreesWithOpenSslOnAGeneratedTable)
{
    std::size_t cases = 0;
    for (std::size_t password_length = 0; password_length <= 130; ++password_length) {
        for (const std::size_t salt_length : salt_lengths) {
            Bytes salt(salt_length);
            for (std::size_t i = 0; i < salt_length; ++i) {
                salt[i] = static_cast<std::uint8_t>(i * 31 + password_length);
            }
            const std::string password = password_of_length(password_length, salt_length);
            const unsigned iterations = 1 + static_cast<unsigned>(cases % 5);
            const std::size_t key_length = key_lengths[cases % std::size(key_lengths)];
            ASSERT_EQ(derive(password, salt, iterations, key_length),
                      openssl_pbkdf2(password, salt, iterations, key_length))
                << "password of " << password_length << " bytes, salt of " << salt_length
                << " bytes, " << iterations << " iterations, " << key_length << "-byte key";
            ++cases;
        }
    }
}

TEST_P(EachWay, AgreesWithOpenSslAtTheFormatsIterationCount)
{
    const Bytes salt = from_hex("00112233445566778899aabbccddeeff");
    EXPECT_EQ(derive("Grüße, ключ 🔑", salt, 100'000, 32),
              openssl_pbkdf2("Grüße, ключ 🔑", salt, 100'000, 32));
}

INSTANTIATE_TEST_SUITE_P(KeyDerivation, EachWay, ::testing::ValuesIn(ways),
                         [](const ::testing::TestParamInfo<Way>& info) { return info.param.name; });

}  // namespace
}  // namespace quillfen
