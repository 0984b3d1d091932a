#pragma once
// The operating system's handle of an open file or folder: a descriptor on
// POSIX, a HANDLE on Windows.

namespace quillfen::platform {

#ifdef _WIN32
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif

}  // namespace quillfen::platform
