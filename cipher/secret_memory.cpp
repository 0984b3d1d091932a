// The secret allocator (secret_memory.h): locked pools of slots for small
// secrets, pages of their own for chunks, the lock limit shared out between
// them, and the checks that stop a release of memory it did not give.

#include "cipher/secret_memory.h"

#include "platform/secret_pages.h"

#include <openssl/crypto.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quillfen {
namespace {

constexpr std::size_t slot_bytes = secret_alignment;
constexpr std::size_t pool_bytes = std::size_t{64} << 10;
constexpr std::size_t pool_slots = pool_bytes / slot_bytes;
// A small secret larger than this (a pasted passphrase of many pages) gets
// pages of its own, still locked first.
constexpr std::size_t largest_pooled = pool_bytes / 4;
// What chunks always leave of the lock limit for the small secrets: a batch
// of 16 files needs a few KiB of keys, lanes and key schedules, and a pool
// or two holds them; the rest is room for a long password.
constexpr std::size_t small_secrets_reserve = std::size_t{1} << 20;

std::size_t round_up(std::size_t value, std::size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

struct Pool {
    std::uint8_t* base;
    bool locked;
    std::bitset<pool_slots> used;
    // Where each secret given out starts, and how many slots it has: a
    // release must name one of them exactly.
    std::bitset<pool_slots> starts;
    std::array<std::uint16_t, pool_slots> lengths{};
    // Where the next search for free slots begins: slots just given back
    // are taken again last, so that a second release of a secret finds its
    // slots still free rather than another secret's.
    std::size_t next = 0;

    bool holds(const void* data) const noexcept
    {
        const auto* byte = static_cast<const std::uint8_t*>(data);
        return byte >= base && byte < base + pool_bytes;
    }
};

// A caller gave back what it does not hold: going on would wipe or hand out
// memory that another secret may be using. Stops the program at once.
[[noreturn]] void misuse(const char* reason) noexcept
{
    std::fputs("quillfen: release_secret: ", stderr);
    std::fputs(reason, stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    std::abort();
}

struct OwnPages {
    std::size_t size;
    bool locked;
};

class SecretPages {
public:
    void* allocate(std::size_t size, SecretKind kind)
    {
        const std::lock_guard guard(mutex_);
        if (kind == SecretKind::small && size <= largest_pooled) {
            return from_pool(round_up(size, slot_bytes) / slot_bytes);
        }
        const std::size_t pages = round_up(size, platform::page_size());
        void* data = platform::map_secret_pages(pages);
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        const std::size_t reserve = kind == SecretKind::small ? 0 : small_secrets_reserve;
        own_.emplace(data, OwnPages{pages, lock(data, pages, reserve)});
        return data;
    }

    // Everything is checked before anything is wiped: a release that names
    // no secret of this allocator, or one already given back, wipes nothing.
    void release(void* data, std::size_t size) noexcept
    {
        const std::lock_guard guard(mutex_);
        for (const auto& pool : pools_) {
            if (pool->holds(data)) {
                release_slots(*pool, data, size);
                return;
            }
        }
        const auto found = own_.find(data);
        if (found == own_.end()) {
            misuse("the memory was not given by allocate_secret, or was given back already");
        }
        if (round_up(size, platform::page_size()) != found->second.size) {
            misuse("the size differs from the size allocated");
        }
        wipe_memory(data, size);
        unlock(data, found->second.size, found->second.locked);
        platform::unmap_secret_pages(data, found->second.size);
        own_.erase(found);
    }

    bool locked(const void* data) noexcept
    {
        const std::lock_guard guard(mutex_);
        for (const auto& pool : pools_) {
            if (pool->holds(data)) {
                return pool->locked;
            }
        }
        const auto found = own_.find(data);
        return found != own_.end() && found->second.locked;
    }

    SecretMemoryUse use() noexcept
    {
        const std::lock_guard guard(mutex_);
        return use_;
    }

private:
    void* from_pool(std::size_t slots)
    {
        for (const auto& pool : pools_) {
            if (void* data = take_slots(*pool, slots)) {
                return data;
            }
        }
        auto* base = static_cast<std::uint8_t*>(platform::map_secret_pages(pool_bytes));
        if (base == nullptr) {
            throw std::bad_alloc();
        }
        pools_.push_back(std::make_unique<Pool>(Pool{base, lock(base, pool_bytes, 0), {}}));
        return take_slots(*pools_.back(), slots);
    }

    static void release_slots(Pool& pool, void* data, std::size_t size) noexcept
    {
        const auto offset = static_cast<std::size_t>(static_cast<std::uint8_t*>(data) - pool.base);
        const std::size_t first = offset / slot_bytes;
        if (offset % slot_bytes != 0 || !pool.starts.test(first)) {
            misuse("the memory is not a secret held now: given back already, or never given");
        }
        const std::size_t count = round_up(size, slot_bytes) / slot_bytes;
        if (pool.lengths[first] != count) {
            misuse("the size differs from the size allocated");
        }
        wipe_memory(data, count * slot_bytes);
        for (std::size_t i = first; i < first + count; ++i) {
            pool.used.reset(i);
        }
        pool.starts.reset(first);
        pool.lengths[first] = 0;
    }

    // Next fit from where the last search ended, then from the start; the
    // slots come back zeroed, as release wiped them.
    static void* take_slots(Pool& pool, std::size_t slots) noexcept
    {
        if (void* data = take_slots_from(pool, pool.next, slots)) {
            return data;
        }
        return take_slots_from(pool, 0, slots);
    }

    static void* take_slots_from(Pool& pool, std::size_t from, std::size_t slots) noexcept
    {
        for (std::size_t first = from; first + slots <= pool_slots;) {
            std::size_t run = 0;
            while (run < slots && !pool.used.test(first + run)) {
                ++run;
            }
            if (run == slots) {
                for (std::size_t i = first; i < first + slots; ++i) {
                    pool.used.set(i);
                }
                pool.starts.set(first);
                pool.lengths[first] = static_cast<std::uint16_t>(slots);
                pool.next = first + slots;
                return pool.base + first * slot_bytes;
            }
            first += run + 1;
        }
        return nullptr;
    }

    // Locks the pages if that leaves `reserve` of the limit unlocked.
    bool lock(void* data, std::size_t size, std::size_t reserve) noexcept
    {
        const std::size_t limit = platform::lockable_bytes();
        const bool room = use_.locked_bytes <= limit && size <= limit - use_.locked_bytes &&
                          reserve <= limit - use_.locked_bytes - size;
        const bool locked = room && platform::lock_pages(data, size);
        (locked ? use_.locked_bytes : use_.unlocked_bytes) += size;
        return locked;
    }

    void unlock(void* data, std::size_t size, bool locked) noexcept
    {
        if (locked) {
            platform::unlock_pages(data, size);
            use_.locked_bytes -= size;
        } else {
            use_.unlocked_bytes -= size;
        }
    }

    std::mutex mutex_;
    // Pools stay for the program's life, their free slots wiped.
    std::vector<std::unique_ptr<Pool>> pools_;
    std::map<const void*, OwnPages> own_;
    SecretMemoryUse use_;
};

// Never destroyed: buffers in objects that outlive main's return still give
// their memory back to it.
SecretPages& secret_pages()
{
    static SecretPages* const pages = new SecretPages;
    return *pages;
}

}  // namespace

void wipe_memory(void* data, std::size_t size) noexcept
{
    if (data != nullptr && size != 0) {
        OPENSSL_cleanse(data, size);
    }
}

void* allocate_secret(std::size_t size, SecretKind kind)
{
    return secret_pages().allocate(size == 0 ? 1 : size, kind);
}

void release_secret(void* data, std::size_t size) noexcept
{
    if (data != nullptr) {
        secret_pages().release(data, size == 0 ? 1 : size);
    }
}

bool secret_is_locked(const void* data) noexcept
{
    return secret_pages().locked(data);
}

SecretMemoryUse secret_memory_use() noexcept
{
    return secret_pages().use();
}

}  // namespace quillfen
