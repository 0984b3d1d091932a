# Qt for 64-bit Windows, cross-built from Debian's qt6-base source package with
# MinGW-w64; sourced by scripts/windows-check. It needs scripts/lib.sh
# sourced first (step, jobs) and, before windows_qt_prefix is called, a
# private apt configuration with the host's deb-src entries (use_private_apt
# DIR deb-src), through which the source package is fetched.
#
# The build takes minutes, so it is made once per machine and kept outside
# any clone: under $QUILLFEN_CACHE (default /var/cache/quillfen for root,
# ~/.cache/quillfen otherwise), in a folder named after the Qt source version
# and a hash of this file's commands, so a changed recipe builds anew. It is installed
# into a temporary folder and renamed into place only when complete: a folder
# with the final name is always a whole build.
#
# The host's Qt (the same version, Debian's qt6-base-dev) provides moc, rcc,
# uic and the CMake host packages. Only what the program and its tests use is
# built: Core, Gui, Widgets, Test, the windows and offscreen platform plugins,
# PNG, and FreeType for offscreen's fonts; shared libraries and the shared
# MinGW runtime, as a Windows Qt is normally shipped.

windows_qt_cache_root() {
    if [ -n "${QUILLFEN_CACHE:-}" ]; then
        echo "$QUILLFEN_CACHE"
    elif [ "$(id -u)" -eq 0 ]; then
        echo /var/cache/quillfen
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/quillfen"
    fi
}

# The toolchain Qt itself is configured with. It is written out here, not taken
# from the project, so that the hash of this file covers the whole recipe.
# Qt's DLLs are hardened as the program is (cmake/hardening.cmake): ASLR with
# 64-bit entropy, DEP and a stack protector, whose libssp is linked in
# statically (pulled in ahead of the objects by naming its symbols) so that no
# libssp-0.dll has to be shipped. No link time in the PE header, and the
# temporary build folder ($2) mapped to a fixed name, so that two builds of
# the same source give the same DLLs.
write_windows_qt_toolchain() {
    local work=$2
    cat >"$1" <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
    cat >>"$1" <<EOF
set(CMAKE_C_FLAGS_INIT "-fstack-protector-strong -ffile-prefix-map=$work=/qt-build")
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong -ffile-prefix-map=$work=/qt-build")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_\${kind}_LINKER_FLAGS_INIT
      "-Wl,--dynamicbase,--high-entropy-va,--nxcompat,--no-insert-timestamp -Wl,--undefined=__stack_chk_fail,--undefined=__stack_chk_guard -l:libssp.a")
endforeach()
EOF
}

# Configures and builds qtbase from the unpacked source tree $1 for the
# prefix $2, installing it under $3/install.
build_windows_qt_tree() {
    local tree=$1 prefix=$2 work=$3
    write_windows_qt_toolchain "$work/toolchain.cmake" "$work"
    # Debian keeps the host tools' CMake packages under the multiarch folder,
    # not under QT_HOST_PATH/lib/cmake.
    local host_cmake_dir
    host_cmake_dir=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m 1 '/Qt6HostInfo/')")")
    # Turned off, besides the modules nobody here uses: DirectWrite 3 (the
    # windows plugin's font engine for it is compiled only with Direct2D),
    # tablet events (Debian's tarball drops wintab.h), androiddeployqt
    # (Debian's patches turn it on when cross-compiling), pkg-config (the
    # host's .pc files are not for Windows). Third-party libraries are Qt's
    # bundled copies, never whatever the MinGW sysroot holds.
    cmake -S "$tree" -B "$work/build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
        -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_testlib=ON -DFEATURE_gui=ON -DFEATURE_widgets=ON \
        -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF \
        -DFEATURE_pkg_config=OFF \
        -DFEATURE_png=ON -DFEATURE_system_png=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
        -DFEATURE_ico=ON -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF \
        -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_sql_sqlite=OFF -DFEATURE_system_sqlite=OFF \
        >"$work/configure.log" 2>&1 || {
        tail -n 40 "$work/configure.log" >&2
        return 1
    }
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || {
        grep -m 20 -B 2 -A 10 'error' "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
        return 1
    }
    DESTDIR=$work/install cmake --install "$work/build" >/dev/null
}

# Prints the prefix of Qt for Windows, building it first if the cache lacks it.
windows_qt_prefix() {
    local version recipe cache key prefix work
    # The host tools must be the target's version: take the host's.
    version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
    # Comments do not change what is built.
    recipe=$(grep -v -E '^[[:space:]]*(#|$)' "${BASH_SOURCE[0]}" | sha256sum | cut -c 1-12)
    cache=$(windows_qt_cache_root)
    key="qt-$version-mingw-w64-$recipe"
    prefix=$cache/$key
    mkdir -p "$cache"
    # One build at a time per cache: a second run waits for the first and
    # then uses what it installed.
    exec {qt_lock}>"$cache/.$key.lock"
    flock "$qt_lock"
    if [ ! -d "$prefix" ]; then
        step "building Qt $version for Windows into $prefix" >&2
        # Left by a build that failed or was stopped; logs of a failure
        # stay until the next attempt.
        rm -rf "$cache/.$key".??????
        work=$(mktemp -d "$cache/.$key.XXXXXX")
        if ! (cd "$work" && apt-get "${private_apt[@]}" source -q "qt6-base=$version" >"$work/source.log" 2>&1); then
            tail -n 20 "$work/source.log" >&2
            rm -rf "$work"
            echo "windows-check: the qt6-base $version source package cannot be fetched" >&2
            return 1
        fi
        local tree
        tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
        # Installed under a staging root with the final prefix baked in, then
        # moved into place in one rename.
        if ! build_windows_qt_tree "$tree" "$prefix" "$work"; then
            echo "windows-check: Qt for Windows did not build; its logs are in $work" >&2
            return 1
        fi
        mv "$work/install$prefix" "$prefix"
        rm -rf "$work"
    fi
    flock -u "$qt_lock"
    echo "$prefix"
}
