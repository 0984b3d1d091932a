# The desktop's view of the program, all under one name, QUILLFEN_APP_ID: the
# menu entry, the hicolor icons and the AppStream metadata; and the licence
# and changelog that a Debian package carries.

include(GNUInstallDirs)
set(QUILLFEN_LINUX_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUILLFEN_DESKTOP_DIR ${PROJECT_BINARY_DIR}/desktop)
# The release notes of the changelog and the metadata, from CHANGELOG.md.
include(${QUILLFEN_LINUX_DIR}/release_notes.cmake)

configure_file(${QUILLFEN_LINUX_DIR}/quillfen.desktop.in
               ${QUILLFEN_DESKTOP_DIR}/${QUILLFEN_APP_ID}.desktop @ONLY)
configure_file(${QUILLFEN_LINUX_DIR}/quillfen.metainfo.xml.in
               ${QUILLFEN_DESKTOP_DIR}/${QUILLFEN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${QUILLFEN_DESKTOP_DIR}/${QUILLFEN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUILLFEN_DESKTOP_DIR}/${QUILLFEN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons scaled from example.png by a small Qt program, which needs to run
# here: a cross-build goes without them.
if(NOT CMAKE_CROSSCOMPILING)
  set(icon_sizes 16 22 24 32 48 64 128 256 512)
  set(icon_dir ${QUILLFEN_DESKTOP_DIR}/icons/hicolor)
  add_executable(quillfen_make_icons ${QUILLFEN_LINUX_DIR}/make_icons.cpp)
  target_link_libraries(quillfen_make_icons PRIVATE Qt6::Gui)
  set(icons)
  foreach(size IN LISTS icon_sizes)
    list(APPEND icons ${icon_dir}/${size}x${size}/apps/${QUILLFEN_APP_ID}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icons}
    COMMAND quillfen_make_icons ${PROJECT_SOURCE_DIR}/assets/example.png ${icon_dir} ${QUILLFEN_APP_ID} ${icon_sizes}
    DEPENDS quillfen_make_icons ${PROJECT_SOURCE_DIR}/assets/example.png
    COMMENT "Making the desktop icons from example.png"
    VERBATIM
  )
  add_custom_target(quillfen_icons ALL DEPENDS ${icons})
  install(DIRECTORY ${icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# Debian wants the changelog and the manual page compressed with the most
# effort and without the name and time that gzip stores by default, so the
# files are reproducible.
find_program(QUILLFEN_GZIP gzip REQUIRED)
set(doc_dir ${QUILLFEN_DESKTOP_DIR}/doc)
file(CONFIGURE OUTPUT ${doc_dir}/changelog CONTENT "@QUILLFEN_DEB_CHANGELOG@" @ONLY)
configure_file(${QUILLFEN_LINUX_DIR}/copyright.in ${doc_dir}/copyright @ONLY)
configure_file(${QUILLFEN_LINUX_DIR}/quillfen.1 ${doc_dir}/quillfen.1 @ONLY)
set(compressed)
foreach(name changelog quillfen.1)
  add_custom_command(
    OUTPUT ${doc_dir}/${name}.gz
    COMMAND ${QUILLFEN_GZIP} -9nkf ${doc_dir}/${name}
    DEPENDS ${doc_dir}/${name}
    VERBATIM
  )
  list(APPEND compressed ${doc_dir}/${name}.gz)
endforeach()
add_custom_target(quillfen_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${doc_dir}/changelog.gz ${doc_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${doc_dir}/quillfen.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Tags lintian gives this package wrongly, each with the reason why.
install(FILES ${QUILLFEN_LINUX_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillfen)
