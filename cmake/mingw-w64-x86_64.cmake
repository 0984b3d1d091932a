# Cross-building for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread and
# std::mutex need).
#
#   cmake -S . -B build-windows/quillfen -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQUILLFEN_WINDOWS_PREFIXES="<libcrypto prefix>;<GoogleTest prefix>"
#
# QUILLFEN_WINDOWS_PREFIXES lists folders holding Windows builds of the
# dependencies (include/, lib/, lib/cmake/); they are searched like the
# compiler's own sysroot. scripts/windows-check makes them.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLFEN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLFEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLFEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLFEN_MINGW_TRIPLE}-windres)

# try_compile projects read this file again, and need the prefixes too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLFEN_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLFEN_MINGW_TRIPLE} ${QUILLFEN_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no MinGW runtime DLLs to ship beside it, or to be
# found by Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# On Linux, test executables (and GoogleTest's discovery of their tests) run
# under the 64-bit Wine loader, which Debian keeps off PATH, unless the
# command line names an emulator of its own.
if(CMAKE_HOST_UNIX AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QUILLFEN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(QUILLFEN_WINE64 NAMES wine64)
  if(QUILLFEN_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLFEN_WINE64})
  endif()
endif()
