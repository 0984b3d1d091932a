// Reads the resources of a built quillfen.exe, loaded as data, the way the
// system and Qt find them: the icon under the name Qt's windows platform asks
// for, the manifest the loader applies (long paths, per-monitor DPI awareness)
// and the version information Explorer shows.
//
//   quillfen_resource_check <path of quillfen.exe> <expected version>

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

std::string manifest_text(HMODULE program)
{
    const HRSRC found = ::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found) {
        return {};
    }
    const auto* text = static_cast<const char*>(::LockResource(::LoadResource(program, found)));
    return std::string(text, ::SizeofResource(program, found));
}

std::wstring product_version(const wchar_t* program_path)
{
    DWORD ignored = 0;
    std::string info(::GetFileVersionInfoSizeW(program_path, &ignored), '\0');
    wchar_t* value = nullptr;
    UINT length = 0;
    if (info.empty() ||
        !::GetFileVersionInfoW(program_path, 0, static_cast<DWORD>(info.size()), info.data()) ||
        !::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                          reinterpret_cast<void**>(&value), &length)) {
        return {};
    }
    return value;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillfen_resource_check <program> <version>\n");
        return 2;
    }
    const HMODULE program = ::LoadLibraryExW(
        argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!program) {
        std::fprintf(stderr, "cannot load %ls: error %lu\n", argv[1], ::GetLastError());
        return 1;
    }
    const std::string manifest = manifest_text(program);
    bool ok = check(manifest.find("<longPathAware") != std::string::npos &&
                        manifest.find(">true</longPathAware>") != std::string::npos,
                    "long-path-aware manifest");
    ok &= check(manifest.find(">PerMonitorV2</dpiAwareness>") != std::string::npos,
                "per-monitor DPI awareness in the manifest");
    // What Qt's windows platform loads for every window's title bar and
    // taskbar button, in both sizes it asks for.
    ok &= check(::LoadImageW(program, L"IDI_ICON1", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE) != nullptr,
                "icon IDI_ICON1");
    ok &= check(::LoadImageW(program, L"IDI_ICON1", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                             ::GetSystemMetrics(SM_CYSMICON), 0) != nullptr,
                "small icon IDI_ICON1");
    ok &= check(product_version(argv[1]) == argv[2], "version information");
    ::FreeLibrary(program);
    return ok ? 0 : 1;
}
