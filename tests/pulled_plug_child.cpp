// Encrypts or decrypts some files in one batch and nothing else, so that
// pulled_plug_test.cpp can kill it with SIGKILL part-way through.
//
//   quillfen_pulled_plug_child encrypt|decrypt <password> <output folder> <file>...
//
// Exits 0 when every output was written; any box goes to standard error.

#include "cipher/file_batch.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

class StandardErrorDialogs : public quillfen::Dialogs {
public:
    std::optional<std::filesystem::path> choose_folder(std::string_view,
                                                       const std::filesystem::path&) override
    {
        return {};
    }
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
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s encrypt|decrypt <password> <output folder> <file>...\n",
                     argv[0]);
        return 2;
    }
    const std::string_view direction = argv[1];
    StandardErrorDialogs dialogs;
    bool all_written = true;
    const std::size_t files = static_cast<std::size_t>(argc - 4);
    quillfen::FileBatch batch(
        direction == "encrypt" ? quillfen::file_encryption : quillfen::file_decryption, argv[2],
        argv[3], dialogs,
        [&](const std::filesystem::path&, quillfen::FileOutcome outcome) {
            all_written = all_written && outcome == quillfen::FileOutcome::written;
        },
        {}, files);
    for (int i = 4; i < argc; ++i) {
        batch.add(argv[i]);
    }
    batch.finish();
    return all_written ? 0 : 1;
}
