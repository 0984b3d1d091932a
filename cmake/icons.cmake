# The program's icons, all made from assets/quillfen.svg by the build: a PNG
# for each size the desktops and the window ask for, and on Windows the .ico
# that the program's resources and the MSI carry. rsvg-convert (Debian's
# librsvg2-bin) renders and icotool (icoutils) packs; neither stores a time or
# a path, so each build gives the same bytes. Both run on the build machine, so
# a cross-build makes its icons as a native one does.
#
# Sets, for the window and the packaging:
#   QUILLFEN_ICON_SVG, QUILLFEN_SYMBOLIC_ICON_SVG  the drawings
#   QUILLFEN_ICON_SIZES       the sizes made, in pixels
#   QUILLFEN_ICON_THEME_DIR   a hicolor tree: <size>x<size>/apps/<id>.png
#   QUILLFEN_ICON_ICO         the Windows icon (WIN32 only)
# and the target quillfen_icons, which makes them.

find_program(QUILLFEN_RSVG_CONVERT rsvg-convert REQUIRED)
set(QUILLFEN_ICON_SVG ${PROJECT_SOURCE_DIR}/assets/quillfen.svg)
set(QUILLFEN_SYMBOLIC_ICON_SVG ${PROJECT_SOURCE_DIR}/assets/quillfen-symbolic.svg)
set(QUILLFEN_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(QUILLFEN_ICON_THEME_DIR ${PROJECT_BINARY_DIR}/icons/hicolor)

set(quillfen_icon_files)
foreach(size IN LISTS QUILLFEN_ICON_SIZES)
  set(png ${QUILLFEN_ICON_THEME_DIR}/${size}x${size}/apps/${QUILLFEN_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLFEN_ICON_THEME_DIR}/${size}x${size}/apps
    COMMAND ${QUILLFEN_RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
            ${QUILLFEN_ICON_SVG}
    DEPENDS ${QUILLFEN_ICON_SVG}
    VERBATIM
  )
  list(APPEND quillfen_icon_files ${png})
endforeach()

if(WIN32)
  find_program(QUILLFEN_ICOTOOL icotool REQUIRED)
  # The sizes Windows draws a program's icon at, each its own rendering; the
  # largest is kept as PNG, as Windows reads it, and the rest as bitmaps with
  # an alpha channel.
  set(ico_sizes 16 24 32 48 64)
  set(ico_pngs)
  foreach(size IN LISTS ico_sizes)
    list(APPEND ico_pngs ${QUILLFEN_ICON_THEME_DIR}/${size}x${size}/apps/${QUILLFEN_APP_ID}.png)
  endforeach()
  set(ico_large ${QUILLFEN_ICON_THEME_DIR}/256x256/apps/${QUILLFEN_APP_ID}.png)
  set(QUILLFEN_ICON_ICO ${PROJECT_BINARY_DIR}/icons/quillfen.ico)
  add_custom_command(
    OUTPUT ${QUILLFEN_ICON_ICO}
    COMMAND ${QUILLFEN_ICOTOOL} --create --output=${QUILLFEN_ICON_ICO} ${ico_pngs}
            --raw=${ico_large}
    DEPENDS ${ico_pngs} ${ico_large}
    VERBATIM
  )
  list(APPEND quillfen_icon_files ${QUILLFEN_ICON_ICO})
endif()

add_custom_target(quillfen_icons ALL DEPENDS ${quillfen_icon_files})
