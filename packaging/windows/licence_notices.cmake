# The licences and notices that travel with the Windows program: the
# project's own GPL-3.0 text as LICENSE.txt and, for a cross-build, a
# NOTICES.txt that says for each library shipped beside the program or linked
# into it (Qt, libcrypto, the GCC runtime, winpthreads) under which licence it
# is given, where its texts are (licences\) and from which Debian source
# package and version it was built, so anyone can get the exact source.
# Included from windows_program.cmake.
#
# The texts come from the Debian packages of this machine, never from the
# network: the common licences of base-files and the copyright files of the
# packages built from the same sources. A build on Windows (windeployqt)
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
# <version>" for the Debian package that holds a file.
function(quillfen_debian_origin file out_variable)
  file(REAL_PATH ${file} real_file)
  execute_process(COMMAND dpkg-query --search ${real_file}
                  OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ":.*" "" package "${owner}")
  execute_process(
    COMMAND dpkg-query --show "--showformat=\${Package} \${Version}, built from the source package \${source:Package} \${source:Version}"
            ${package}
    OUTPUT_VARIABLE origin COMMAND_ERROR_IS_FATAL ANY)
  set(${out_variable} "${origin}" PARENT_SCOPE)
endfunction()

set(runtime_libstdcxx)
set(runtime_winpthread)
foreach(dll IN LISTS QUILLFEN_MINGW_RUNTIME_DLLS)
  if(dll MATCHES "libstdc\\+\\+-6\\.dll$")
    set(runtime_libstdcxx ${dll})
  elseif(dll MATCHES "libwinpthread-1\\.dll$")
    set(runtime_winpthread ${dll})
  endif()
endforeach()
quillfen_debian_origin(${runtime_libstdcxx} QUILLFEN_GCC_RUNTIME_ORIGIN)
quillfen_debian_origin(${runtime_winpthread} QUILLFEN_WINPTHREADS_ORIGIN)
string(REGEX REPLACE " .*" "" gcc_runtime_package "${QUILLFEN_GCC_RUNTIME_ORIGIN}")
string(REGEX REPLACE " .*" "" winpthreads_package "${QUILLFEN_WINPTHREADS_ORIGIN}")

# Each text under the name it has in licences\. The copyright files of
# libqt6core6 and libssl3 are those of the same source packages as the
# Windows builds (the host's Qt is the version scripts/windows-qt.sh builds);
# Qt's lists the libraries built into it as well (FreeType, HarfBuzz, libpng,
# zlib, PCRE2 and others), the GCC runtime's holds the GCC Runtime Library
# Exception.
set(licence_texts
  LGPL-3.0.txt /usr/share/common-licenses/LGPL-3
  Apache-2.0.txt /usr/share/common-licenses/Apache-2.0
  Qt-copyright.txt /usr/share/doc/libqt6core6/copyright
  OpenSSL-copyright.txt /usr/share/doc/libssl3/copyright
  GCC-runtime-copyright.txt /usr/share/doc/${gcc_runtime_package}/copyright
  MinGW-w64-copyright.txt /usr/share/doc/${winpthreads_package}/copyright
)
# Qt's catalogues (qt_translations.cmake) are Debian's own files, under the
# GPL with the Qt exception that their package's copyright file holds.
if(QUILLFEN_QT_CATALOGUES)
  list(GET QUILLFEN_QT_CATALOGUES 0 catalogue)
  quillfen_debian_origin(${catalogue} QUILLFEN_QT_TRANSLATIONS_ORIGIN)
  string(REGEX REPLACE " .*" "" translations_package "${QUILLFEN_QT_TRANSLATIONS_ORIGIN}")
  list(APPEND licence_texts
       Qt-translations-copyright.txt /usr/share/doc/${translations_package}/copyright)
endif()
while(licence_texts)
  list(POP_FRONT licence_texts name text)
  if(NOT EXISTS ${text})
    message(FATAL_ERROR "${text} is missing: the Windows package owes it as licences/${name}")
  endif()
  install(FILES ${text} DESTINATION ${QUILLFEN_PROGRAM_DIR}/licences RENAME ${name})
endwhile()

# Debian's archive keeps every version of a source package.
set(QUILLFEN_SNAPSHOT https://snapshot.debian.org/package)
string(REPLACE " " "/" QUILLFEN_QT_SNAPSHOT "${QUILLFEN_QT_SOURCE}")
string(REPLACE " " "/" QUILLFEN_OPENSSL_SNAPSHOT "${QUILLFEN_OPENSSL_SOURCE}")
string(REPLACE " " "=" QUILLFEN_QT_APT_SOURCE "${QUILLFEN_QT_SOURCE}")
string(REPLACE " " "=" QUILLFEN_OPENSSL_APT_SOURCE "${QUILLFEN_OPENSSL_SOURCE}")
configure_file(${QUILLFEN_WINDOWS_DIR}/NOTICES.txt.in ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt @ONLY)
# A NOTICES.txt that cannot say where Qt's and libcrypto's sources are is not
# shipped: the build works, the installation stops.
if(NOT QUILLFEN_QT_SOURCE MATCHES "^qt6-base [^ ]+$" OR
   NOT QUILLFEN_OPENSSL_SOURCE MATCHES "^openssl [^ ]+$")
  install(CODE "message(FATAL_ERROR \"QUILLFEN_QT_SOURCE and QUILLFEN_OPENSSL_SOURCE must name the source packages Qt and libcrypto were built from (scripts/windows-check sets them)\")")
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NOTICES.txt DESTINATION ${QUILLFEN_PROGRAM_DIR})
