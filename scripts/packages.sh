# Debian packages the build and the tests need; sourced by the other scripts.
# Installs only what is missing, so a machine that has everything needs no network.
install_missing_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# git gives the build the last commit's time, which stamps the packages;
# rsvg-convert and icotool make the icons from their drawing.
build_packages=(build-essential cmake ninja-build pkg-config libssl-dev openssl
                qt6-base-dev libgl-dev fonts-liberation2 git librsvg2-bin icoutils)
# The FUSE drives of the fault tests (FAT and exFAT images made and mounted),
# and the package checks (the .deb built by debhelper from debian/, linted
# and its hardening checked, desktop file, metainfo, the window's class read
# with xprop), and the
# desktops the window is tried on: Qt's own catalogues (the chooser in
# German), Qt's GTK platform theme in a D-Bus session (GNOME's look), weston
# and Qt's Wayland platform, openbox and wmctrl (a close sent by another
# program, seen arriving through libxcb).
test_packages=(libgtest-dev googletest libbenchmark-dev xxd xvfb xauth x11-utils
               exfat-fuse exfatprogs fusefat dosfstools fuse3
               dpkg-dev debhelper lintian devscripts desktop-file-utils appstream
               qt6-translations-l10n qt6-gtk-platformtheme dbus-daemon weston qt6-wayland
               openbox wmctrl libxcb1-dev)
