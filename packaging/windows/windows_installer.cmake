# The MSI installer, made beside the ZIP by `cmake --build <build> --target
# package`: after CPack has zipped the installed tree, make_msi.cmake turns
# the very files it staged into Quillfen-<version>-windows-x64.msi with wixl
# (Debian's msitools), so the two packages hold the same bytes. Included from
# windows_program.cmake on hosts other than Windows, where wixl lives.

find_program(QUILLFEN_WIXL wixl REQUIRED)
find_program(QUILLFEN_MSIBUILD msibuild REQUIRED)
# CPack hands its CPACK_ variables to the script.
set(CPACK_QUILLFEN_WIXL ${QUILLFEN_WIXL})
set(CPACK_QUILLFEN_MSIBUILD ${QUILLFEN_MSIBUILD})
set(CPACK_QUILLFEN_ICON ${QUILLFEN_ICON_ICO})
list(APPEND CPACK_POST_BUILD_SCRIPTS ${QUILLFEN_WINDOWS_DIR}/make_msi.cmake)
