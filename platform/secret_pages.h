#pragma once
// The page calls behind the memory that holds secrets (cipher/secret_memory.h),
// and the process-wide settings that keep a crash from writing memory to disk.
// Defined in posix_secret_pages.cpp and windows_secret_pages.cpp.

#include <cstddef>

namespace quillfen::platform {

std::size_t page_size() noexcept;

// `size` bytes (a whole number of pages) of fresh zeroed pages, left out of
// core dumps where the system can do that. Null when there is no memory.
void* map_secret_pages(std::size_t size) noexcept;
void unmap_secret_pages(void* pages, std::size_t size) noexcept;

// Keeps the pages in memory, never written to swap. False when the system
// refuses (the lock limit is reached); the pages stay usable, unlocked.
bool lock_pages(void* pages, std::size_t size) noexcept;
void unlock_pages(void* pages, std::size_t size) noexcept;

// How many bytes this process may keep locked in all (the soft
// RLIMIT_MEMLOCK on POSIX; on Windows what the working set was raised to
// hold); SIZE_MAX when there is no limit.
std::size_t lockable_bytes() noexcept;

// Makes the process one whose memory no crash report or core file takes, and
// which other processes of the same user cannot attach to where the system
// has that. Called once at start-up.
void make_process_undumpable() noexcept;

}  // namespace quillfen::platform
