# The desktop's view of the program, all under one name, QUILLFEN_APP_ID: the
# menu entry, the hicolor icons and the AppStream metadata, and the manual
# page.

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

# The icons, made by the build from the drawing (cmake/icons.cmake), and the
# drawing itself with its symbolic variant, for desktops that draw icons at
# any size or in the text's colour.
install(DIRECTORY ${QUILLFEN_ICON_THEME_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${QUILLFEN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUILLFEN_APP_ID}.svg)
install(FILES ${QUILLFEN_SYMBOLIC_ICON_SVG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps
        RENAME ${QUILLFEN_APP_ID}-symbolic.svg)

# The manual page with its maintainer filled in. The Debian package's
# changelog is debian/changelog, which tests/packaging/changelog_test.sh
# compares with the one written here from CHANGELOG.md; debhelper installs it
# and debian/copyright, compresses both with the manual page, and installs
# debian/quillfen.lintian-overrides.
set(doc_dir ${QUILLFEN_DESKTOP_DIR}/doc)
file(CONFIGURE OUTPUT ${doc_dir}/changelog CONTENT "@QUILLFEN_DEB_CHANGELOG@" @ONLY)
configure_file(${QUILLFEN_LINUX_DIR}/quillfen.1 ${doc_dir}/quillfen.1 @ONLY)
install(FILES ${doc_dir}/quillfen.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
