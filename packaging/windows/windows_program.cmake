# quillfen.exe on Windows: its resources (icon, version information, manifest)
# and the DLLs installed beside it, at the top of the installed folder
# (QUILLFEN_PROGRAM_DIR). Included from packaging/CMakeLists.txt.

enable_language(RC)
set(QUILLFEN_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
configure_file(${QUILLFEN_WINDOWS_DIR}/quillfen.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quillfen.rc @ONLY)

# Compiled here, where the RC language is on, and linked into quillfen.
add_library(quillfen_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/quillfen.rc)
# The resource compiler does not see that the icon or manifest changed; the
# icon is made by the build (cmake/icons.cmake).
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quillfen.rc PROPERTIES
  OBJECT_DEPENDS "${QUILLFEN_ICON_ICO};${QUILLFEN_WINDOWS_DIR}/quillfen.manifest")
add_dependencies(quillfen_resources quillfen_icons)
if(MSVC)
  # MSVC's linker writes a manifest of its own and merges this one into it.
  target_sources(quillfen PRIVATE ${QUILLFEN_WINDOWS_DIR}/quillfen.manifest)
else()
  target_compile_definitions(quillfen_resources PRIVATE QUILLFEN_EMBED_MANIFEST)
endif()
target_link_libraries(quillfen PRIVATE quillfen_resources)
# The linker's map of what it took into the program, from where: the
# Windows check holds it against NOTICES.txt.
if(MINGW)
  target_link_options(quillfen PRIVATE LINKER:-Map=${CMAKE_BINARY_DIR}/quillfen.map)
endif()

if(CMAKE_HOST_WIN32)
  # windeployqt comes with Qt: an imported target in newer versions, beside
  # qmake in all of them. At install time, in the folder being installed to
  # (CPack's too), it copies the Qt libraries and plugins the program needs.
  if(TARGET Qt6::windeployqt)
    set(QUILLFEN_WINDEPLOYQT $<TARGET_FILE:Qt6::windeployqt>)
  else()
    get_target_property(QUILLFEN_QMAKE Qt6::qmake IMPORTED_LOCATION)
    get_filename_component(QUILLFEN_QT_BIN ${QUILLFEN_QMAKE} DIRECTORY)
    find_program(QUILLFEN_WINDEPLOYQT windeployqt HINTS ${QUILLFEN_QT_BIN} REQUIRED)
  endif()
  install(CODE "
    set(quillfen_exe \"\${CMAKE_INSTALL_PREFIX}/${QUILLFEN_PROGRAM_DIR}/$<TARGET_FILE_NAME:quillfen>\")
    execute_process(COMMAND \"${QUILLFEN_WINDEPLOYQT}\" --no-translations \"\${quillfen_exe}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  ")
else()
  # Cross-built: windeployqt is not made for a Linux host, so its work is
  # done here, with what the program loads: the three Qt libraries, the
  # windows platform plugin and the MinGW runtime. The program forces the
  # Fusion style, built into Qt Widgets, and its picture is a PNG, read by
  # Qt Gui itself: no style or image-format plugin.
  install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
                ${QUILLFEN_MINGW_RUNTIME_DLLS}
          DESTINATION ${QUILLFEN_PROGRAM_DIR})
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
          DESTINATION ${QUILLFEN_PROGRAM_DIR}/platforms)
  # And Qt's catalogues, for Qt's own texts in the user's language.
  include(${QUILLFEN_WINDOWS_DIR}/qt_translations.cmake)
  # Shipped without symbol tables, which only a debugger reads: a third of
  # Qt's size.
  if(CMAKE_STRIP)
    install(CODE "
      file(GLOB dlls \"\${CMAKE_INSTALL_PREFIX}/${QUILLFEN_PROGRAM_DIR}/*.dll\"
                     \"\${CMAKE_INSTALL_PREFIX}/${QUILLFEN_PROGRAM_DIR}/platforms/*.dll\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \${dlls} COMMAND_ERROR_IS_FATAL ANY)
    ")
  endif()
endif()
# The same beside the program in the build folder, so it starts from there.
if(NOT MSVC)
  quillfen_copy_beside_programs(quillfen "" Qt6::Core Qt6::Gui Qt6::Widgets)
  quillfen_copy_beside_programs(quillfen platforms Qt6::QWindowsIntegrationPlugin)
endif()

include(${QUILLFEN_WINDOWS_DIR}/licence_notices.cmake)
if(NOT CMAKE_HOST_WIN32)
  include(${QUILLFEN_WINDOWS_DIR}/windows_installer.cmake)
endif()
