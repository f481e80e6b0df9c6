#!/usr/bin/env bash
# Builds PostgreSQL's client library (libpq) for 64-bit Windows once, from Debian's own
# postgresql-15 sources, then Qt's PostgreSQL driver (qsqlpsql) against it from Qt's own
# sources, alone, not with the rest of Qt. Both go to a cache outside the tree:
#   ${XDG_CACHE_HOME:-~/.cache}/vorlane/libpq-<version>-mingw64/      (bin/libpq.dll, include, lib)
#   the same folder's plugins/sqldrivers/qsqlpsql.dll (the cached Qt stays as it was built)
# Usage: build-libpq.sh <the Qt for Windows prefix>. Does nothing when both are there.
# Prints the folder on its last line.
set -euo pipefail
qt="${1:?usage: build-libpq.sh <Qt for Windows prefix>}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

pg_version="$(apt-cache showsrc postgresql-15 | awk '/^Version:/{print $2; exit}' | sed 's/-.*//')"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vorlane"
libpq="$cache/libpq-$pg_version-mingw64"
driver="$libpq/plugins/sqldrivers/qsqlpsql.dll"
if [[ -f "$libpq/.complete" && -f "$driver" ]]; then
    echo "$libpq"
    exit 0
fi

jobs="$(nproc)"
work="$cache/work-libpq"
mkdir -p "$work"
cd "$work"
ls postgresql-15_*.orig.tar.* >/dev/null 2>&1 || apt-get source --download-only postgresql-15 >/dev/null
ls qt6-base_*.orig.tar.* >/dev/null 2>&1 || apt-get source --download-only qt6-base >/dev/null

if [[ ! -f "$libpq/.complete" ]]; then
    rm -rf pg-src "$libpq"
    mkdir pg-src
    tar xf postgresql-15_*.orig.tar.* -C pg-src --strip-components=1
    # Only the client library and what it is made of: the portability and common code.
    (
        cd pg-src
        ./configure --host=x86_64-w64-mingw32 --prefix="$libpq" \
            CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
            RANLIB=x86_64-w64-mingw32-ranlib WINDRES=x86_64-w64-mingw32-windres \
            DLLTOOL=x86_64-w64-mingw32-dlltool DLLWRAP=x86_64-w64-mingw32-dllwrap \
            --without-readline --without-zlib --without-icu --without-openssl \
            --without-gssapi --without-ldap >configure.log
        make -s -j"$jobs" -C src/include >make.log
        make -s -j"$jobs" -C src/port >>make.log
        make -s -j"$jobs" -C src/common >>make.log
        make -s -j"$jobs" -C src/interfaces/libpq >>make.log
        make -s -C src/include install >>make.log
        make -s -C src/interfaces/libpq install >>make.log
    )
    touch "$libpq/.complete"
fi

# Qt's driver folder builds on its own against an installed Qt.
rm -rf qt-src driver-build
mkdir qt-src
tar xf qt6-base_*.orig.tar.* -C qt-src --strip-components=1 \
    --wildcards '*/src/plugins/sqldrivers/*'
"$qt/bin/qt-cmake" -G Ninja -S qt-src/src/plugins/sqldrivers -B driver-build \
    -DCMAKE_INSTALL_PREFIX="$libpq" -DCMAKE_BUILD_TYPE=Release \
    -DFEATURE_sql_psql=ON -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_odbc=OFF \
    -DFEATURE_sql_mysql=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
    -DFEATURE_sql_ibase=OFF \
    -DPostgreSQL_INCLUDE_DIR="$libpq/include" -DPostgreSQL_LIBRARY="$libpq/lib/libpq.dll.a" \
    >driver-configure.log
cmake --build driver-build --parallel "$jobs" >driver-build.log
cmake --install driver-build >/dev/null
rm -rf qt-src driver-build pg-src
echo "$libpq"
