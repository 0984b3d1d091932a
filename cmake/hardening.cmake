# The protections a Release build is compiled and linked with, on every route
# that builds it (scripts/run, scripts/test, the packages, the Windows
# cross-build). Sanitizer and fuzz builds use RelWithDebInfo and their own
# instrumentation, and are left as they are; QUILLFEN_HARDENING=OFF turns
# the set off, to measure what it costs.
#
# Linux: Debian's hardening set (what `dpkg-buildflags` gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all): a stack protector, fortified libc
# calls, format strings checked, the relocations read-only after start-up and
# bound at start-up, position-independent code; and beyond it, stack-clash
# probes and control-flow or branch protection where the processor has it.
#
# Windows (MinGW-w64): ASLR with 64-bit entropy, DEP and a stack protector.

option(QUILLFEN_HARDENING "Build Release with the hardening flags" ON)
if(NOT QUILLFEN_HARDENING OR MSVC)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(release $<CONFIG:Release>)

if(MINGW)
  add_compile_options($<${release}:-fstack-protector-strong>)
  # MinGW's stack protector lives in GCC's libssp, which would be loaded as
  # libssp-0.dll; naming its two symbols before the objects makes the linker
  # take them from the static archive instead, so there is no DLL more to ship.
  add_link_options(
    $<${release}:LINKER:--dynamicbase,--high-entropy-va,--nxcompat>
    $<${release}:LINKER:--undefined=__stack_chk_fail,--undefined=__stack_chk_guard>
    $<${release}:-l:libssp.a>)
  return()
endif()

if(WIN32 OR APPLE)
  return()
endif()

# Every program and library is position-independent, and programs link as PIE.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported()

add_compile_options(
  $<${release}:-fstack-protector-strong>
  $<${release}:-Wformat>
  $<${release}:-Werror=format-security>)
# Fortified calls need the optimiser, which Release has. A compiler that
# defines the macro itself gets this level instead, not a redefinition: both
# are options, so they stay in this order on the command line.
add_compile_options($<${release}:-U_FORTIFY_SOURCE> $<${release}:-D_FORTIFY_SOURCE=2>)
# Control-flow protection is x86's (CET); arm64's is branch protection (BTI
# and pointer authentication). Each compiler takes only its processor's.
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "QUILLFEN_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options($<${release}:${flag}>)
  endif()
endforeach()
add_link_options($<${release}:LINKER:-z,relro> $<${release}:LINKER:-z,now>)
