// Encrypts or decrypts one file and nothing else, so that pulled_plug_test.cpp
// can kill it with SIGKILL part-way through.
//
//   quillfen_pulled_plug_child encrypt|decrypt <file> <password> <output folder>
//
// Exits 0 when the output was written; any box goes to standard error.

#include "cipher/file_cipher.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

class StandardErrorDialogs : public quillfen::Dialogs {
public:
    std::optional<std::filesystem::path> choose_folder(std::string_view) override { return {}; }
    void information(std::string_view title, std::string_view text) override { show(title, text); }
    void warning(std::string_view title, std::string_view text) override { show(title, text); }
    void error(std::string_view title, std::string_view text) override { show(title, text); }

private:
    static void show(std::string_view title, std::string_view text)
    {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                     static_cast<int>(text.size()), text.data());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s encrypt|decrypt <file> <password> <output folder>\n",
                     argv[0]);
        return 2;
    }
    const std::string_view direction = argv[1];
    StandardErrorDialogs dialogs;
    const auto operation =
        direction == "encrypt" ? &quillfen::encrypt_file : &quillfen::decrypt_file;
    return operation(argv[2], argv[3], argv[4], dialogs) == quillfen::FileOutcome::written ? 0 : 1;
}
