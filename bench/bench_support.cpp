/*
 * Creates fixture files with repeatable contents, runs child programs to completion and flushes
 * dirty data before timed work. System calls that fail while writing a file or running a child
 * surface as std::system_error naming the file or program, while a child's own failure comes back
 * as its exit status.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

extern char** environ;

namespace quillfen::bench {

namespace fs = std::filesystem;

void write_fixture_file(const fs::path& path, std::uint64_t size, unsigned seed)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create " + path.string());
    }
    std::vector<std::uint64_t> chunk((std::size_t{1} << 20) / sizeof(std::uint64_t));
    // Adding 1 keeps seed 0 from giving a zero state, which xorshift can never leave. The same
    // seed and size give the same bytes again.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (std::uint64_t left = size; left != 0;) {
        for (auto& word : chunk) {
            // xorshift64: fast, and AES sees no runs of equal blocks.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // The last chunk may be partial: for 1.5 MiB the second pass writes 524288 bytes of the 1
        // MiB generated.
        const std::size_t bytes =
            left < chunk.size() * 8 ? static_cast<std::size_t>(left) : chunk.size() * 8;
        const char* data = reinterpret_cast<const char*>(chunk.data());
        // write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        for (std::size_t done = 0; done < bytes;) {
            const ssize_t put = ::write(fd, data + done, bytes - done);
            if (put < 0) {
                // Saved first because close may change errno.
                const int error = errno;
                ::close(fd);
                throw std::system_error(error, std::generic_category(),
                                        "cannot write " + path.string());
            }
            done += static_cast<std::size_t>(put);
        }
        left -= bytes;
    }
    ::close(fd);
}

// arguments must hold at least the program name. The pointers in argv borrow from its strings, and
// the closing null marks the end of the list for the child.
int run_program(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns its error code instead of setting errno. Passing environ lets the child
    // see variables set in this process.
    if (const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
        error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start " + arguments[0]);
    }
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so only other errors end
    // it.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot wait for " + arguments[0]);
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void flush_file_systems()
{
    ::sync();
}

}  // namespace quillfen::bench
