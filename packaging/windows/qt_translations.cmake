# Qt's catalogues of its own texts (the chooser's labels and buttons, the
# boxes' buttons), which the program loads for the user's language from the
# folder "translations" beside it. A cross-build takes them from this
# machine's Qt 6 translations (Debian's qt6-translations-l10n), which must be
# of the Qt version the program is built with: a catalogue matches the texts
# of its own version. Included from windows_program.cmake.

set(QUILLFEN_QT_TRANSLATIONS_DIR /usr/share/qt6/translations CACHE PATH
    "Folder of Qt's qtbase_<language>.qm catalogues, of the Qt version the program is built with")
file(GLOB QUILLFEN_QT_CATALOGUES ${QUILLFEN_QT_TRANSLATIONS_DIR}/qtbase_*.qm)
if(NOT QUILLFEN_QT_CATALOGUES)
  message(FATAL_ERROR "no Qt catalogues (qtbase_*.qm) in ${QUILLFEN_QT_TRANSLATIONS_DIR}: install qt6-translations-l10n")
endif()
execute_process(COMMAND dpkg-query --search ${QUILLFEN_QT_TRANSLATIONS_DIR}/qtbase_de.qm
                OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE not_packaged
                ERROR_QUIET)
if(NOT not_packaged)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  execute_process(COMMAND dpkg-query --show --showformat=\${Version} ${owner}
                  OUTPUT_VARIABLE catalogues_version COMMAND_ERROR_IS_FATAL ANY)
  # The upstream version: no epoch, no Debian revision or repacking suffix.
  string(REGEX REPLACE "^[0-9]+:" "" catalogues_version "${catalogues_version}")
  string(REGEX REPLACE "[-+~].*" "" catalogues_version "${catalogues_version}")
  if(NOT catalogues_version VERSION_EQUAL Qt6_VERSION)
    message(FATAL_ERROR "the Qt catalogues in ${QUILLFEN_QT_TRANSLATIONS_DIR} are of Qt ${catalogues_version} (${owner}), the program is built with Qt ${Qt6_VERSION}")
  endif()
endif()

install(FILES ${QUILLFEN_QT_CATALOGUES} DESTINATION ${QUILLFEN_PROGRAM_DIR}/translations)
# The same beside the programs of the build, which the tests run.
file(COPY ${QUILLFEN_QT_CATALOGUES} DESTINATION ${CMAKE_BINARY_DIR}/translations)
