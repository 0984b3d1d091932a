# The .deb: installed under /usr, dependencies found by dpkg-shlibdeps from
# the libraries the program links.

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME quillfen)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLFEN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's rows are drawn for Arial; Liberation Sans has its metrics.
# Without it they fall back to DejaVu Sans, wider, and sit lower.
# Qt's catalogues put the texts Qt draws itself (the chooser's labels and
# buttons) into the user's language; without them they stay English.
# Qt's Wayland platform lets the window open in a Wayland session with no X
# server behind it; recommended, not required, as X11 desktops and Wayland
# sessions with XWayland (GNOME's and KDE's by default) run it without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n, qt6-wayland")
# Whatever the umask of the build, the tree in the package is 0755/0644.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The first line of the control file's description is the summary; these
# lines, wrapped for the package tools, are the rest.
set(CPACK_PACKAGE_DESCRIPTION
    "Quillfen is a small desktop program with one window. For every file below
a chosen folder it writes a standalone encrypted copy (AES-256-CBC, key from
PBKDF2-HMAC-SHA-256) into an output folder, and turns such copies back.
Source files are never changed and existing files are never replaced.")
