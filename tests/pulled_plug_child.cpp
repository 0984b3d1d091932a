// Encrypts or decrypts some files in one batch and nothing else, so that
// pulled_plug_test.cpp can kill it with SIGKILL part-way through.
//
//   quillfen_pulled_plug_child encrypt|decrypt <password> <output folder> <stop> <file>...
//
// <stop> is "never", or where the child stops itself (SIGSTOP) for the parent
// to kill it there: "sync:2" or "publish:2" just before the second file of
// the batch (counted from 1) is made durable or published; "write:<bytes>"
// just before a write into an output that already holds at least <bytes>.
// Exits 0 when every output was written; any box goes to standard error.

#include "cipher/file_batch.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <map>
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

// A seam that stops the process when it is called for the `place`-th time.
std::function<void(const std::filesystem::path&)> stop_at(std::uintmax_t place)
{
    return [place, calls = std::uintmax_t{0}](const std::filesystem::path&) mutable {
        if (++calls == place) {
            ::raise(SIGSTOP);
        }
    };
}

// A seam that stops the process before a write into an output that already
// holds `bytes`, the first time that happens.
std::function<void(const std::filesystem::path&, std::size_t)> stop_after(std::uintmax_t bytes)
{
    return [bytes, written = std::map<std::filesystem::path, std::uintmax_t>(), stopped = false](
               const std::filesystem::path& output, std::size_t next) mutable {
        std::uintmax_t& so_far = written[output];
        if (!stopped && so_far >= bytes) {
            stopped = true;
            ::raise(SIGSTOP);
        }
        so_far += next;
    };
}

quillfen::FileBatchSeams seams_for(std::string_view stop)
{
    quillfen::FileBatchSeams seams;
    const auto colon = stop.find(':');
    if (colon == std::string_view::npos) {
        return seams;
    }
    const std::uintmax_t number =
        std::strtoull(std::string(stop.substr(colon + 1)).c_str(), nullptr, 10);
    const std::string_view moment = stop.substr(0, colon);
    if (moment == "write") {
        seams.before_write = stop_after(number);
    } else if (moment == "sync") {
        seams.before_durable = stop_at(number);
    } else if (moment == "publish") {
        seams.before_publish = stop_at(number);
    }
    return seams;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: %s encrypt|decrypt <password> <output folder> <stop> <file>...\n",
                     argv[0]);
        return 2;
    }
    const std::string_view direction = argv[1];
    StandardErrorDialogs dialogs;
    bool all_written = true;
    const std::size_t files = static_cast<std::size_t>(argc - 5);
    quillfen::FileBatch batch(
        direction == "encrypt" ? quillfen::file_encryption : quillfen::file_decryption, argv[2],
        argv[3], dialogs,
        [&](const std::filesystem::path&, quillfen::FileOutcome outcome) {
            all_written = all_written && outcome == quillfen::FileOutcome::written;
        },
        seams_for(argv[4]), files);
    for (int i = 5; i < argc; ++i) {
        batch.add(argv[i]);
    }
    batch.finish();
    return all_written ? 0 : 1;
}
