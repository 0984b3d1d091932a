#pragma once
// Standard output caught where the program writes it, at the file descriptor,
// so that std::cout, printf and anything else writing there are all caught.

#include <cstdio>
#include <string>

namespace quillfen::testing {

class StdoutCapture {
public:
    // From here on, standard output goes to a temporary file.
    StdoutCapture();
    // Puts standard output back if finish() was not called (a failed test).
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Puts standard output back and returns all that was written meanwhile.
    std::string finish();

private:
    void restore() noexcept;

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace quillfen::testing
