// Windows side of platform/secret_pages.h: VirtualAlloc and VirtualLock, with
// the working set raised so that the locks have room, and no Windows Error
// Reporting for this process.

#include "platform/secret_pages.h"

#include <windows.h>

namespace quillfen::platform {
namespace {

// What the working set is raised by for locked pages: the lock limit a
// Debian user has, so both platforms lock the same.
constexpr std::size_t locked_budget = std::size_t{8} << 20;
// VirtualLock can always take a little of the default minimum working set.
constexpr std::size_t budget_without_raise = std::size_t{256} << 10;

// Windows 10 2004 and later leave blocks registered here out of the dumps
// that error reporting makes; older systems, and Wine, do not have it.
using RegisterExcludedBlock = HRESULT(WINAPI*)(const void* address, DWORD size);
using UnregisterExcludedBlock = HRESULT(WINAPI*)(const void* address);

template <typename Function>
Function kernel_function(const char* name) noexcept
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

std::size_t raise_working_set() noexcept
{
    const HANDLE process = GetCurrentProcess();
    SIZE_T minimum = 0;
    SIZE_T maximum = 0;
    if (GetProcessWorkingSetSize(process, &minimum, &maximum) &&
        SetProcessWorkingSetSize(process, minimum + locked_budget, maximum + locked_budget)) {
        return locked_budget;
    }
    return budget_without_raise;
}

}  // namespace

std::size_t page_size() noexcept
{
    static const std::size_t size = [] {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return size;
}

void* map_secret_pages(std::size_t size) noexcept
{
    void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    static const auto exclude =
        kernel_function<RegisterExcludedBlock>("WerRegisterExcludedMemoryBlock");
    if (pages != nullptr && exclude != nullptr && size <= MAXDWORD) {
        exclude(pages, static_cast<DWORD>(size));
    }
    return pages;
}

void unmap_secret_pages(void* pages, std::size_t) noexcept
{
    static const auto include =
        kernel_function<UnregisterExcludedBlock>("WerUnregisterExcludedMemoryBlock");
    if (include != nullptr) {
        include(pages);
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

bool lock_pages(void* pages, std::size_t size) noexcept
{
    return VirtualLock(pages, size) != 0;
}

void unlock_pages(void* pages, std::size_t size) noexcept
{
    VirtualUnlock(pages, size);
}

std::size_t lockable_bytes() noexcept
{
    static const std::size_t budget = raise_working_set();
    return budget;
}

void make_process_undumpable() noexcept
{
    // A crash is not handed to Windows Error Reporting, so no report or
    // local dump of the process's memory is written; system boxes about
    // the crash go with it.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
}

}  // namespace quillfen::platform
