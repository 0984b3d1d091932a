#include "platform/windows_relative_open.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace quillfen::platform {
namespace {

// The few kernel types NtCreateFile takes (winternl.h), declared here so that
// nothing else of the native API comes in.
struct CountedString {
    USHORT length;
    USHORT capacity;
    PWSTR text;
};

struct ObjectAttributes {
    ULONG length;
    HANDLE root_directory;
    CountedString* object_name;
    ULONG attributes;
    PVOID security_descriptor;
    PVOID security_quality_of_service;
};

struct IoStatus {
    union {
        LONG status;
        PVOID pointer;
    };
    ULONG_PTR information;
};

constexpr ULONG case_insensitive = 0x40;  // OBJ_CASE_INSENSITIVE

using NtCreateFileCall = LONG(WINAPI*)(HANDLE*, ACCESS_MASK, ObjectAttributes*, IoStatus*,
                                       LARGE_INTEGER*, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using NtSetInformationFileCall = LONG(WINAPI*)(HANDLE, IoStatus*, PVOID, ULONG, ULONG);
using NtQueryInformationFileCall = LONG(WINAPI*)(HANDLE, IoStatus*, PVOID, ULONG, ULONG);
constexpr ULONG file_internal_information = 6;
using StatusToErrorCall = ULONG(WINAPI*)(LONG);

// FILE_RENAME_INFORMATION, with its name after it.
struct RenameInformation {
    BOOLEAN replace_if_exists;
    HANDLE root_directory;
    ULONG name_length;
    WCHAR name[1];
};
constexpr ULONG file_rename_information = 10;

struct NativeCalls {
    NtCreateFileCall create = nullptr;
    NtSetInformationFileCall set_information = nullptr;
    NtQueryInformationFileCall query_information = nullptr;
    StatusToErrorCall to_error = nullptr;
};

const NativeCalls& native_calls()
{
    static const NativeCalls calls = [] {
        NativeCalls found;
        // ntdll.dll is in every process; its exports are there to be found.
        if (const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
            // Through void*: FARPROC names no one function's type.
            const auto find = [ntdll](auto& call, const char* name) {
                call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(
                    reinterpret_cast<void*>(::GetProcAddress(ntdll, name)));
            };
            find(found.create, "NtCreateFile");
            find(found.set_information, "NtSetInformationFile");
            find(found.query_information, "NtQueryInformationFile");
            find(found.to_error, "RtlNtStatusToDosError");
        }
        return found;
    }();
    return calls;
}

}  // namespace

HANDLE open_relative(HANDLE folder, const std::filesystem::path& name, const RelativeOpen& how,
                     DWORD& error)
{
    const NativeCalls& calls = native_calls();
    if (calls.create == nullptr || calls.to_error == nullptr) {
        error = ERROR_PROC_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    std::wstring text = name.native();
    if (text.size() * sizeof(wchar_t) > 0xFFFF) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return INVALID_HANDLE_VALUE;
    }
    CountedString object_name{static_cast<USHORT>(text.size() * sizeof(wchar_t)),
                              static_cast<USHORT>(text.size() * sizeof(wchar_t)), text.data()};
    // Names compare as Win32 compares them: without regard to case.
    ObjectAttributes attributes{sizeof(ObjectAttributes), folder,  &object_name,
                                case_insensitive,         nullptr, nullptr};
    IoStatus status{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const LONG result = calls.create(&handle, how.access | SYNCHRONIZE, &attributes, &status,
                                     nullptr, how.attributes, how.share, how.disposition,
                                     how.options | option_synchronous, nullptr, 0);
    if (result < 0) {
        error = calls.to_error(result);
        return INVALID_HANDLE_VALUE;
    }
    error = ERROR_SUCCESS;
    return handle;
}

bool rename_relative(HANDLE file, HANDLE folder, const std::filesystem::path& name, DWORD& error)
{
    const NativeCalls& calls = native_calls();
    if (calls.set_information == nullptr || calls.to_error == nullptr) {
        error = ERROR_PROC_NOT_FOUND;
        return false;
    }
    const std::wstring& text = name.native();
    std::vector<std::byte> buffer(offsetof(RenameInformation, name) +
                                  (text.size() + 1) * sizeof(wchar_t));
    auto* rename = reinterpret_cast<RenameInformation*>(buffer.data());
    rename->replace_if_exists = FALSE;
    rename->root_directory = folder;
    rename->name_length = static_cast<ULONG>(text.size() * sizeof(wchar_t));
    std::copy(text.begin(), text.end(), rename->name);
    IoStatus status{};
    const LONG result = calls.set_information(
        file, &status, rename, static_cast<ULONG>(buffer.size()), file_rename_information);
    if (result < 0) {
        error = calls.to_error(result);
        return false;
    }
    error = ERROR_SUCCESS;
    return true;
}

bool file_number(HANDLE file, std::uint64_t& number)
{
    const NativeCalls& calls = native_calls();
    LARGE_INTEGER index{};
    IoStatus status{};
    if (calls.query_information == nullptr ||
        calls.query_information(file, &status, &index, sizeof index, file_internal_information) <
            0) {
        return false;
    }
    number = static_cast<std::uint64_t>(index.QuadPart);
    return true;
}

bool is_link(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
        return false;
    }
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
            tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace quillfen::platform
