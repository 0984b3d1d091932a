# The licences and notices that travel with the Windows program: the
# project's own GPL-3.0 text as LICENSE.txt and, for a cross-build, a
# NOTICES.txt that says for each part shipped beside the program or linked
# into it (Qt, libcrypto, the compiler's and MinGW-w64's runtime, linked in
# statically, and the runtime DLLs) under which licence it is given, where its
# texts are (licences\) and where it came from: built here from a named
# Debian source package, or Debian's own binary package. Quillfen's own
# source goes beside the package as an archive (source_archive.cmake) that
# NOTICES.txt names with its SHA-256, and the script that built Qt is
# shipped in sources\. Included from windows_program.cmake.
#
# The texts come from this machine, never from the network: the copyright
# files of the Debian packages the binaries come from or were built from,
# and for libcrypto the files of the very source it was built from, which
# scripts/windows-check keeps beside it. A build on Windows (windeployqt)
# installs LICENSE.txt only; whoever ships it adds its libraries' notices.

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${QUILLFEN_PROGRAM_DIR} RENAME LICENSE.txt)
if(CMAKE_HOST_WIN32)
  return()
endif()

# Qt and libcrypto are built from source packages outside this build (in
# scripts/windows-check); only the script that fetched them knows which.
set(QUILLFEN_QT_SOURCE "" CACHE STRING
    "Debian source package and version Qt for Windows was built from, as \"qt6-base 6.4.2+dfsg-10\"")
set(QUILLFEN_OPENSSL_SOURCE "" CACHE STRING
    "Debian source package and version libcrypto for Windows was built from, as \"openssl 3.0.22-1~deb12u2\"")

# "<binary package> <its version>, built from the source package <name>
# <version>" for the Debian package that holds a file, with the packages
# whose sources went into it as well (GCC's, for the MinGW-w64 compiler's).
function(quillfen_debian_origin file out_variable)
  file(REAL_PATH ${file} real_file)
  execute_process(COMMAND dpkg-query --search ${real_file}
                  OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ":.*" "" package "${owner}")
  execute_process(
    COMMAND dpkg-query --show "--showformat=\${Package} \${Version},\n  built from the source package \${source:Package} \${source:Version}"
            ${package}
    OUTPUT_VARIABLE origin COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-query --show --showformat=\${Built-Using} ${package}
                  OUTPUT_VARIABLE built_using COMMAND_ERROR_IS_FATAL ANY)
  if(built_using)
    string(APPEND origin "\n  and the source of ${built_using}")
  endif()
  set(${out_variable} "${origin}" PARENT_SCOPE)
  set(${out_variable}_PACKAGE ${package} PARENT_SCOPE)
endfunction()

function(quillfen_compiler_file name out_variable)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${name} is")
  endif()
  set(${out_variable} ${found} PARENT_SCOPE)
endfunction()

foreach(dll IN LISTS QUILLFEN_MINGW_RUNTIME_DLLS)
  if(dll MATCHES "libstdc\\+\\+-6\\.dll$")
    quillfen_debian_origin(${dll} QUILLFEN_GCC_RUNTIME_ORIGIN)
  elseif(dll MATCHES "libwinpthread-1\\.dll$")
    quillfen_debian_origin(${dll} QUILLFEN_WINPTHREADS_ORIGIN)
  endif()
endforeach()
# The parts every program and Qt DLL links in statically: GCC's libssp
# (cmake/hardening.cmake) and libgcc, MinGW-w64's start-up code and C library.
quillfen_compiler_file(libssp.a libssp)
quillfen_compiler_file(crt2.o crt2)
quillfen_debian_origin(${libssp} QUILLFEN_GCC_STATIC_ORIGIN)
quillfen_debian_origin(${crt2} QUILLFEN_MINGW_CRT_ORIGIN)
quillfen_debian_origin(${CMAKE_CXX_COMPILER} QUILLFEN_COMPILER_ORIGIN)

# libcrypto's own licence and copyright file, which scripts/windows-check
# keeps beside it; the host's libssl3 may well be of another version.
get_filename_component(openssl_texts ${OPENSSL_INCLUDE_DIR}/../share/doc/openssl ABSOLUTE)

# Each text under the name it has in licences\. Qt's is the copyright file
# of the host's libqt6core6, which must be of the source package Qt for
# Windows was built from (checked below); it lists the libraries built into
# Qt as well (FreeType, HarfBuzz, libpng, zlib, PCRE2 and others). The GCC
# runtime's holds the GCC Runtime Library Exception; the DLLs and the static
# parts come from binary packages of the same sources.
set(licence_texts
  LGPL-3.0.txt /usr/share/common-licenses/LGPL-3
  OpenSSL-LICENSE.txt ${openssl_texts}/LICENSE.txt
  OpenSSL-copyright.txt ${openssl_texts}/copyright
  Qt-copyright.txt /usr/share/doc/libqt6core6/copyright
  GCC-runtime-copyright.txt /usr/share/doc/${QUILLFEN_GCC_RUNTIME_ORIGIN_PACKAGE}/copyright
  MinGW-w64-copyright.txt /usr/share/doc/${QUILLFEN_WINPTHREADS_ORIGIN_PACKAGE}/copyright
)
# Qt's catalogues (qt_translations.cmake) are Debian's own files, under the
# GPL with the Qt exception that their package's copyright file holds.
if(QUILLFEN_QT_CATALOGUES)
  list(GET QUILLFEN_QT_CATALOGUES 0 catalogue)
  quillfen_debian_origin(${catalogue} QUILLFEN_QT_TRANSLATIONS_ORIGIN)
  list(APPEND licence_texts Qt-translations-copyright.txt
       /usr/share/doc/${QUILLFEN_QT_TRANSLATIONS_ORIGIN_PACKAGE}/copyright)
endif()
set(missing_texts)
while(licence_texts)
  list(POP_FRONT licence_texts name text)
  if(EXISTS ${text})
    install(FILES ${text} DESTINATION ${QUILLFEN_PROGRAM_DIR}/licences RENAME ${name})
  else()
    list(APPEND missing_texts "${text} (licences/${name})")
  endif()
endwhile()
# The script that configured and built Qt, which the LGPL asks for.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/windows-qt.sh DESTINATION ${QUILLFEN_PROGRAM_DIR}/sources)

# Debian's archive keeps every version of a source package.
set(QUILLFEN_SNAPSHOT https://snapshot.debian.org/package)
string(REPLACE " " "/" QUILLFEN_QT_SNAPSHOT "${QUILLFEN_QT_SOURCE}")
string(REPLACE " " "/" QUILLFEN_OPENSSL_SNAPSHOT "${QUILLFEN_OPENSSL_SOURCE}")
string(REPLACE " " "=" QUILLFEN_QT_APT_SOURCE "${QUILLFEN_QT_SOURCE}")
string(REPLACE " " "=" QUILLFEN_OPENSSL_APT_SOURCE "${QUILLFEN_OPENSSL_SOURCE}")
execute_process(COMMAND dpkg-query --show --showformat=\${source:Version} libqt6core6
                OUTPUT_VARIABLE host_qt_source OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)

# The source archive's name, SHA-256 and revision are known only once it is
# made, at installation (source_archive.cmake): they stay fields till then.
set(QUILLFEN_SOURCE_ARCHIVE Quillfen-${PROJECT_VERSION}-source.tar.gz)
foreach(field QUILLFEN_SOURCE_ARCHIVE_SHA256 QUILLFEN_SOURCE_REVISION)
  set(${field} "@${field}@")
endforeach()
configure_file(${QUILLFEN_WINDOWS_DIR}/NOTICES.txt.in ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt.in @ONLY)

# A NOTICES.txt that cannot say truly where each part came from, or whose
# texts are missing, is not shipped: the build works, the installation stops.
set(refusals)
if(NOT QUILLFEN_QT_SOURCE MATCHES "^qt6-base [^ ]+$" OR
   NOT QUILLFEN_OPENSSL_SOURCE MATCHES "^openssl [^ ]+$")
  list(APPEND refusals "QUILLFEN_QT_SOURCE and QUILLFEN_OPENSSL_SOURCE must name the source packages Qt and libcrypto were built from (scripts/windows-check sets them)")
elseif(NOT QUILLFEN_QT_SOURCE STREQUAL "qt6-base ${host_qt_source}")
  list(APPEND refusals "Qt for Windows was built from ${QUILLFEN_QT_SOURCE}, but the copyright file of the host's libqt6core6 is of qt6-base ${host_qt_source}")
endif()
foreach(text IN LISTS missing_texts)
  list(APPEND refusals "${text} is missing")
endforeach()
foreach(refusal IN LISTS refusals)
  install(CODE "message(SEND_ERROR \"${refusal}\")")
endforeach()
if(refusals)
  install(CODE "message(FATAL_ERROR \"no NOTICES.txt for the Windows package\")")
endif()
install(CODE "
  set(QUILLFEN_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(QUILLFEN_SOURCE_ARCHIVE \"${CMAKE_BINARY_DIR}/${QUILLFEN_SOURCE_ARCHIVE}\")
  set(QUILLFEN_SOURCE_PREFIX Quillfen-${PROJECT_VERSION})
  set(QUILLFEN_NOTICES_TEMPLATE \"${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt.in\")
  set(QUILLFEN_NOTICES \"${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt\")
  include(\"${QUILLFEN_WINDOWS_DIR}/source_archive.cmake\")
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt DESTINATION ${QUILLFEN_PROGRAM_DIR})
