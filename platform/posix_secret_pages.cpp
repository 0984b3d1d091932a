// POSIX side of platform/secret_pages.h: anonymous mappings, mlock, and on
// Linux MADV_DONTDUMP and PR_SET_DUMPABLE.

#include "platform/secret_pages.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cstdint>

namespace quillfen::platform {

std::size_t page_size() noexcept
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* map_secret_pages(std::size_t size) noexcept
{
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        return nullptr;
    }
#ifdef MADV_DONTDUMP
    // Without it the pages still work; they would only reach a core file,
    // which make_process_undumpable already rules out.
    madvise(pages, size, MADV_DONTDUMP);
#endif
    return pages;
}

void unmap_secret_pages(void* pages, std::size_t size) noexcept
{
    munmap(pages, size);
}

bool lock_pages(void* pages, std::size_t size) noexcept
{
    return mlock(pages, size) == 0;
}

void unlock_pages(void* pages, std::size_t size) noexcept
{
    munlock(pages, size);
}

std::size_t lockable_bytes() noexcept
{
    rlimit limit{};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > SIZE_MAX) {
        return SIZE_MAX;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

void make_process_undumpable() noexcept
{
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
#ifdef __linux__
    // Also keeps ptrace of the same user, and /proc/<pid>/mem, away.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace quillfen::platform
