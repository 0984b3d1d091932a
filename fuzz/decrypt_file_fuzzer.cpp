// Arbitrary bytes and passwords through the real decryption of one file: the
// shape checks, the split into salt, IV and ciphertext, the key, the
// deciphering, the padding check and the publishing into the output folder.
//
// Input: the first byte gives the password's length (0..32), the password
// follows, and the rest is the encrypted file. The key is a one-iteration
// PBKDF2, passed in through the batch's key seam (cipher/file_batch_seams.h):
// the full 100,000 iterations would
// allow about twenty runs a second and teach the fuzzer nothing more, since
// the key is opaque to everything after it.
//
// Each run is checked against OpenSSL's own AES-256-CBC with its PKCS #7
// check: a file is published, under its final name and nothing else, exactly
// when OpenSSL accepts it, and then holds exactly OpenSSL's plaintext; a file
// that fails leaves the output folder empty and shows one decryption error.

#include "cipher/file_batch.h"
#include "cipher/kdf/pbkdf2_sha256.h"

#include <openssl/evp.h>

#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view decryption_error_prefix = "An error occurred during decryption: ";
constexpr unsigned cheap_iterations = 1;

std::vector<quillfen::SecureBuffer> cheap_keys(std::span<const quillfen::KeyRequest> requests)
{
    std::vector<quillfen::SecureBuffer> keys;
    for (const quillfen::KeyRequest& request : requests) {
        quillfen::SecureBuffer& key = keys.emplace_back(32);
        quillfen::pbkdf2_sha256::derive_with_openssl(request.password, request.salt,
                                                     cheap_iterations, key.span());
    }
    return keys;
}

class CountingDialogs : public quillfen::Dialogs {
public:
    std::optional<fs::path> choose_folder(std::string_view, const fs::path&) override
    {
        return std::nullopt;
    }
    void information(std::string_view, std::string_view) override { ++other_boxes; }
    void warning(std::string_view, std::string_view) override { ++other_boxes; }
    void error(std::string_view, std::string_view text) override
    {
        ++errors;
        last_error = text;
    }

    int errors = 0;
    int other_boxes = 0;
    std::string last_error;
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "decryption fuzzer: %s\n", what);
    std::abort();
}

struct Workspace {
    fs::path root;
    fs::path input;
    fs::path output_folder;
    fs::path output;
};

constexpr std::string_view workspace_prefix = "quillfen-fuzz-";

// libFuzzer ends with _Exit, so no run removes its own workspace: each run
// removes those of runs that are gone (scripts/fuzz removes the last one).
void remove_workspaces_of_ended_runs(const fs::path& base)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(workspace_prefix)) {
            continue;
        }
        const int pid = std::atoi(name.c_str() + workspace_prefix.size());
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) {
            fs::remove_all(entry.path(), error);
        }
    }
}

Workspace& workspace()
{
    static Workspace space = [] {
        // Memory-backed when the machine has it: every run writes, syncs and
        // renames files.
        const fs::path base = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        remove_workspaces_of_ended_runs(base);
        Workspace made;
        made.root = base / (std::string(workspace_prefix) + std::to_string(::getpid()));
        made.input = made.root / "sample.enc";
        made.output_folder = made.root / "out";
        made.output = made.output_folder / "sample";
        fs::create_directories(made.output_folder);
        return made;
    }();
    return space;
}

// OpenSSL's verdict on the file: the plaintext, or nothing when it is refused.
std::optional<std::vector<std::uint8_t>> reference_decryption(std::string_view password,
                                                              std::span<const std::uint8_t> file)
{
    if (file.size() < 32) {
        return std::nullopt;
    }
    std::uint8_t key[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), file.data(), 16,
                          cheap_iterations, EVP_sha256(), sizeof key, key) != 1) {
        fail("reference key derivation failed");
    }
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto ciphertext = file.subspan(32);
    std::vector<std::uint8_t> plain(ciphertext.size() + 16);
    int written = 0;
    int final_written = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, file.data() + 16) != 1 ||
        EVP_DecryptUpdate(context.get(), plain.data(), &written, ciphertext.data(),
                          static_cast<int>(ciphertext.size())) != 1) {
        fail("reference decryption could not run");
    }
    if (EVP_DecryptFinal_ex(context.get(), plain.data() + written, &final_written) != 1) {
        return std::nullopt;
    }
    plain.resize(static_cast<std::size_t>(written + final_written));
    return plain;
}

std::vector<std::uint8_t> read_whole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t password_length = std::min<std::size_t>(data[0] % 33, size - 1);
    const std::string_view password(reinterpret_cast<const char*>(data + 1), password_length);
    const std::span<const std::uint8_t> file(data + 1 + password_length,
                                             size - 1 - password_length);

    const Workspace& space = workspace();
    {
        std::ofstream out(space.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        if (!out) {
            fail("cannot write the input file");
        }
    }

    CountingDialogs dialogs;
    quillfen::FileBatchSeams seams;
    seams.derive_keys = &cheap_keys;
    const auto outcome =
        quillfen::process_file_alone(quillfen::file_decryption, space.input, password,
                                     space.output_folder, dialogs, std::move(seams));
    const auto expected = reference_decryption(password, file);

    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(space.output_folder)) {
        left.push_back(entry.path());
    }
    if (expected) {
        if (outcome != quillfen::FileOutcome::written || dialogs.errors != 0) {
            fail("a file OpenSSL accepts was refused");
        }
        if (left.size() != 1 || left.front() != space.output) {
            fail("the output folder holds something besides the decrypted file");
        }
        if (read_whole(space.output) != *expected) {
            fail("the decrypted file differs from OpenSSL's plaintext");
        }
    } else {
        if (outcome != quillfen::FileOutcome::failed) {
            fail("a file OpenSSL refuses was not reported as failed");
        }
        if (!left.empty()) {
            fail("a refused file left something in the output folder");
        }
        if (dialogs.errors != 1 || !dialogs.last_error.starts_with(decryption_error_prefix)) {
            fail("a refused file did not give exactly one decryption error box");
        }
    }
    if (dialogs.other_boxes != 0) {
        fail("an unexpected information or warning box");
    }
    for (const auto& path : left) {
        fs::remove(path);
    }
    return 0;
}
