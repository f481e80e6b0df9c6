#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once, from Debian's own Qt sources, with Debian's MinGW-w64
# cross compiler, into a cache outside the tree keyed by the Qt version:
#   ${XDG_CACHE_HOME:-~/.cache}/vorlane/qt-<version>-mingw64/
# and SQLite (for Qt's SQLite driver) beside it. Does nothing when the cache is complete but
# lay Qt's Portuguese texts into it. Prints the Qt prefix on its last line.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

sudo_run() { if (( EUID == 0 )); then "$@"; else sudo "$@"; fi; }

# The cross compiler, and tclsh for SQLite's amalgamation.
# Debian's translations of Qt's own texts are platform-free files.
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools tcl xz-utils cmake ninja-build qt6-base-dev
    qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
    [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" == "install ok installed" ]] || missing+=("$p")
done
if (( ${#missing[@]} > 0 )); then
    sudo_run apt-get update -qq
    DEBIAN_FRONTEND=noninteractive sudo_run apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/+.*//; s/-.*//')"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vorlane"
prefix="$cache/qt-$qt_version-mingw64"
stamp="$prefix/.complete"
# Qt's texts in Portuguese where Qt's prefix keeps them, as the tool ships them: a cache built
# before they were laid there gets them without being built again.
finish() {
    mkdir -p "$prefix/translations"
    cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$prefix/translations/"
    echo "$prefix"
}
if [[ -f "$stamp" ]]; then
    finish
    exit 0
fi

jobs="$(nproc)"
work="$cache/work-$qt_version"
sqlite="$cache/sqlite-mingw64"
# An interrupted build goes on where it stopped.
if [[ -f "$work/qt-build/build.ninja" ]]; then
    cmake --build "$work/qt-build" --parallel "$jobs"
    cmake --install "$work/qt-build" >/dev/null
    touch "$stamp"
    rm -rf "$work"
    finish
    exit 0
fi
rm -rf "$work"
mkdir -p "$work"
cd "$work"


# Debian's source entries: the same archive as the binary entry, read from the machine's
# own sources file rather than written here.
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    uri="$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)"
    [[ -n "$uri" ]] || { echo "No Debian archive in /etc/apt/sources.list.d/debian.sources" >&2; exit 1; }
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
        "$uri" /usr/share/keyrings/debian-archive-keyring.gpg |
        sudo_run tee /etc/apt/sources.list.d/vorlane-debian-src.sources >/dev/null
    sudo_run apt-get update -qq
fi
apt-get source --download-only qt6-base sqlite3 >/dev/null
tar xf qt6-base_*.orig.tar.xz
tar xf sqlite3_*.orig.tar.xz
qtsrc="$(ls -d qtbase-everywhere-src-*/ | head -1)"
sqlsrc="$(ls -d sqlite3-*/ | head -1)"

# SQLite: the amalgamation is generated on this machine (needs tclsh), then cross-built as a
# static library that Qt's SQLite driver links.
rm -rf "$sqlite"
mkdir -p "$sqlite/include" "$sqlite/lib" sqlite-build
( cd sqlite-build && "../$sqlsrc/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null )
x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite-build/sqlite3.c -o sqlite-build/sqlite3.o
x86_64-w64-mingw32-ar rcs "$sqlite/lib/libsqlite3.a" sqlite-build/sqlite3.o
cp sqlite-build/sqlite3.h sqlite-build/sqlite3ext.h "$sqlite/include/"

# Only what the programs use; every feature is decided before the build, since changing a
# Core or Gui feature later rebuilds nearly everything. Debian's host tools stand in for a
# host build of Qt. Debian's source drops the tablet library, and dynamicgl needs OpenGL.
cmake -G Ninja -S "$qtsrc" -B qt-build \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/mingw-w64-x86_64.cmake" \
    -DVORLANE_WINDOWS_EXTRA_ROOT="$sqlite" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_dbus=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF \
    -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
    -DSQLite3_INCLUDE_DIR="$sqlite/include" -DSQLite3_LIBRARY="$sqlite/lib/libsqlite3.a" \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DINPUT_openssl=no >qt-configure.log
cmake --build qt-build --parallel "$jobs"
cmake --install qt-build >/dev/null
touch "$stamp"
cd /
rm -rf "$work"
finish
