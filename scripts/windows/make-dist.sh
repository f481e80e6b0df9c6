#!/usr/bin/env bash
# Assembles the folder the Windows installer installs, then the installer:
#   <out dir>/dist/                                  the programs, Qt's DLLs and plug-ins, the
#                                                    compiler's runtime, Qt's Portuguese texts,
#                                                    the licence
#   <out dir>/vorlane-config-<version>-setup.exe     made with NSIS
# Usage: make-dist.sh <Windows build dir> <out dir>
set -euo pipefail
build="$(cd "${1:?usage: make-dist.sh <Windows build dir> <out dir>}" && pwd)"
out="${2:?usage: make-dist.sh <Windows build dir> <out dir>}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
dist="$out/dist"

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version="$(cache_value CMAKE_PROJECT_VERSION)"
qt="$(cd "$(cache_value Qt6_DIR)/../../.." && pwd)"
[[ -n "$version" && -f "$qt/bin/Qt6Core.dll" ]] || { echo "$build: not a Windows build" >&2; exit 1; }

rm -rf "$dist"
mkdir -p "$dist"
for program in vorlane-config vorlane vorlane-board-sim; do
    exe="$(find "$build" -name "$program.exe" -not -path '*/CMakeFiles/*' | head -1)"
    [[ -n "$exe" ]] || { echo "$program.exe is not built in $build" >&2; exit 1; }
    cp "$exe" "$dist/"
done

for library in Core Gui Widgets Network Sql; do
    cp "$qt/bin/Qt6$library.dll" "$dist/"
done
# The offscreen platform serves the tests and the screenshots.
copy_plugin() { mkdir -p "$dist/$1" && cp "$qt/plugins/$1/$2" "$dist/$1/"; }
copy_plugin platforms qwindows.dll
copy_plugin platforms qoffscreen.dll
copy_plugin sqldrivers qsqlite.dll
for folder in styles imageformats; do
    if [[ -d "$qt/plugins/$folder" ]]; then
        mkdir -p "$dist/$folder"
        cp "$qt/plugins/$folder"/*.dll "$dist/$folder/"
    fi
done
# The team journal's driver and PostgreSQL's client library, when they were built
# (scripts/windows/build-libpq.sh).
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vorlane"
libpq="$(ls -d "$cache"/libpq-*-mingw64 2>/dev/null | tail -1 || true)"
if [[ -n "$libpq" && -f "$libpq/plugins/sqldrivers/qsqlpsql.dll" ]]; then
    cp "$libpq/plugins/sqldrivers/qsqlpsql.dll" "$dist/sqldrivers/"
    cp "$libpq/bin/libpq.dll" "$dist/"
fi

for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$runtime")" "$dist/"
done

# Qt's own texts in Portuguese: platform-free files from Debian's qt6-translations-l10n.
mkdir -p "$dist/translations"
cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$dist/translations/"
# Qt looks for its plug-ins and texts beside the programs.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$dist/qt.conf"
sed 's/$/\r/' "$root/LICENSE" >"$dist/LICENSE.txt"

started=$SECONDS
makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DDIST="$dist" -DOUTFILE="$out/vorlane-config-$version-setup.exe" \
    -DICON="$root/packaging/windows/vorlane-config.ico" \
    "$root/packaging/windows/installer.nsi"
echo "installer: $out/vorlane-config-$version-setup.exe ($((SECONDS - started)) s)"
