// Stands in for quillfen.exe and checks that the resources packaging/ adds
// are in it: the manifest (long paths, per-monitor DPI awareness, which the
// loader must have applied), the icon and the version information.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "MISSING", what);
    return ok;
}

std::string manifest_text()
{
    const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found) {
        return {};
    }
    const auto* text = static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
    return std::string(text, ::SizeofResource(nullptr, found));
}

std::wstring product_version()
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    std::string info(::GetFileVersionInfoSizeW(self, &ignored), '\0');
    wchar_t* value = nullptr;
    UINT length = 0;
    if (info.empty() ||
        !::GetFileVersionInfoW(self, 0, static_cast<DWORD>(info.size()), info.data()) ||
        !::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                          reinterpret_cast<void**>(&value), &length)) {
        return {};
    }
    return value;
}

}  // namespace

int main()
{
    const std::string manifest = manifest_text();
    bool ok =
        check(manifest.find("<longPathAware") != std::string::npos, "long-path-aware manifest");
    ok &= check(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()) ==
                    DPI_AWARENESS_PER_MONITOR_AWARE,
                "per-monitor DPI awareness");
    ok &= check(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)) != nullptr, "icon");
    ok &= check(product_version() == L"1.0.0", "version information");
    return ok ? 0 : 1;
}
