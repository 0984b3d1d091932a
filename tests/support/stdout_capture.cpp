/*
 * Points the standard output descriptor at a temporary file while saved_ holds a duplicate of the
 * old one, then reads the file back and undoes the swap.
 */
#include "support/stdout_capture.h"

#include <iostream>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillfen::testing {

StdoutCapture::StdoutCapture()
{
    // What was written before belongs to the terminal, not to the capture.
    std::cout.flush();
    std::fflush(stdout);
    file_ = std::tmpfile();
    if (file_ == nullptr) {
        throw std::runtime_error("cannot make a file to catch standard output");
    }
    saved_ = dup(fileno(stdout));
    if (saved_ < 0 || dup2(fileno(file_), fileno(stdout)) < 0) {
        // No destructor runs for an object whose constructor throws, so the cleanup happens here.
        restore();
        throw std::runtime_error("cannot redirect standard output");
    }
}

StdoutCapture::~StdoutCapture()
{
    restore();
}

std::string StdoutCapture::finish()
{
    std::cout.flush();
    std::fflush(stdout);
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
        text.append(buffer, got);
    }
    restore();
    return text;
}

void StdoutCapture::restore() noexcept
{
    // A saved_ of -1 and a null file_ mark what is already undone, so the destructor's call after
    // finish() does nothing.
    if (saved_ >= 0) {
        std::cout.flush();
        std::fflush(stdout);
        dup2(saved_, fileno(stdout));
        close(saved_);
        saved_ = -1;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace quillfen::testing
