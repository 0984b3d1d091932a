#pragma once
// The one allocator for memory that holds secrets: the password's bytes,
// keys, HMAC states, PBKDF2 lanes, AES key schedules and the plaintext and
// ciphertext chunks. Its pages are locked in memory (never swapped), left out
// of core dumps, and wiped before they are given back.
//
// Small secrets come from locked pools of pages carved into 64-byte slots;
// chunks get pages of their own. The lock limit (RLIMIT_MEMLOCK, 8 MiB for a
// Debian user) is shared out so that small secrets are always locked: a
// chunk is locked only while that leaves room for them, otherwise it stays
// unlocked but still out of dumps. Nothing fails for want of a lock.

#include <cstddef>
#include <new>

namespace quillfen {

enum class SecretKind {
    small,  // keys, HMAC states, lanes, key schedules, the password: locked first
    chunk,  // file contents on their way through the cipher: locked while there is room
};

inline constexpr std::size_t secret_alignment = 64;

// Zeroes `size` bytes at `data` (OPENSSL_cleanse: the compiler cannot drop
// it as a dead store). For secrets held outside this allocator too: stack
// copies of states and key schedules.
void wipe_memory(void* data, std::size_t size) noexcept;

// `size` zeroed bytes, aligned to secret_alignment. Throws std::bad_alloc.
void* allocate_secret(std::size_t size, SecretKind kind);
// Wipes and gives back what allocate_secret gave, with the same size. A
// release of memory that allocate_secret did not give, or gave and has
// taken back, or with another size, stops the program at once (abort, with
// one line on standard error saying why) before anything is wiped. Slots
// given back are handed out again last, so that a second release finds them
// still free; one that comes after they were given to a new secret of the
// same size cannot be told from that secret's own release.
void release_secret(void* data, std::size_t size) noexcept;

// True when the bytes at `data`, from allocate_secret, are locked in memory.
bool secret_is_locked(const void* data) noexcept;

struct SecretMemoryUse {
    std::size_t locked_bytes = 0;    // pages locked, pools and chunks
    std::size_t unlocked_bytes = 0;  // pages left unlocked for want of room
};
SecretMemoryUse secret_memory_use() noexcept;

// Gives the objects of a class that derives from it, made with new, their
// memory from allocate_secret; delete wipes it.
template <SecretKind kind = SecretKind::small>
struct InSecretMemory {
    static void* operator new(std::size_t size) { return allocate_secret(size, kind); }
    static void* operator new(std::size_t size, std::align_val_t alignment)
    {
        if (static_cast<std::size_t>(alignment) > secret_alignment) {
            throw std::bad_alloc();
        }
        return operator new(size);
    }
    static void operator delete(void* data, std::size_t size) noexcept
    {
        release_secret(data, size);
    }
    static void operator delete(void* data, std::size_t size, std::align_val_t) noexcept
    {
        release_secret(data, size);
    }
};

}  // namespace quillfen
