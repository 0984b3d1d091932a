# Cross-building for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread and
# std::mutex need).
#
#   cmake -S . -B build-windows/quillfen -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQUILLFEN_WINDOWS_PREFIXES="<libcrypto>;<GoogleTest>;<Qt for Windows>"
#
# QUILLFEN_WINDOWS_PREFIXES lists folders holding Windows builds of the
# dependencies (include/, lib/, lib/cmake/); they are searched like the
# compiler's own sysroot. scripts/windows-check makes them.
#
# Programs use the MinGW runtime DLLs (libstdc++-6.dll and the rest), as the
# Qt DLLs built with this compiler do: one C++ runtime in the process, so
# exceptions, allocations and standard-library objects may cross between the
# program and Qt. cmake/mingw_runtime.cmake puts the DLLs beside the programs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLFEN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLFEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLFEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLFEN_MINGW_TRIPLE}-windres)

# Qt for Windows runs the host's moc, rcc and uic, which must be its own
# version; Debian keeps their CMake packages under the multiarch folder.
if(NOT QT_HOST_PATH AND EXISTS /usr/lib/qt6/libexec/moc)
  set(QT_HOST_PATH /usr)
  file(GLOB QUILLFEN_HOST_QT_INFO /usr/lib/*/cmake/Qt6HostInfo)
  if(QUILLFEN_HOST_QT_INFO)
    list(GET QUILLFEN_HOST_QT_INFO 0 QUILLFEN_HOST_QT_INFO)
    get_filename_component(QT_HOST_PATH_CMAKE_DIR ${QUILLFEN_HOST_QT_INFO} DIRECTORY)
  endif()
endif()

# try_compile projects read this file again, and need the prefixes too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLFEN_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLFEN_MINGW_TRIPLE} ${QUILLFEN_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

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
