#!/usr/bin/env bash
# Assembles the folder the Windows installer installs, then the installer:
#   <out dir>/dist/                                  the programs, Qt's DLLs and plug-ins (with
#                                                    the PostgreSQL driver and libpq.dll), the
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

sudo_run() { if ((EUID == 0)); then "$@"; else sudo "$@"; fi; }
if [[ "$(dpkg-query -W -f='${Status}' nsis 2>/dev/null)" != "install ok installed" ]]; then
    sudo_run apt-get update -qq
    DEBIAN_FRONTEND=noninteractive sudo_run apt-get install -y -qq --no-install-recommends \
        nsis >/dev/null
fi
# The team journal's driver and PostgreSQL's client library, built once into the cache.
libpq="$("$root/scripts/windows/build-libpq.sh" "$qt" | tail -1)"

started=$SECONDS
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
cp "$libpq/plugins/sqldrivers/qsqlpsql.dll" "$dist/sqldrivers/"
cp "$libpq/bin/libpq.dll" "$dist/"

for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$runtime")" "$dist/"
    # Debian's copies carry their debugging sections: libstdc++ is 23 MB with them, 4 without.
    x86_64-w64-mingw32-strip --strip-debug "$dist/$runtime"
done

# Qt's own texts in Portuguese: the file the Windows tests read, laid into Qt's prefix by
# build-qt.sh from Debian's qt6-translations-l10n.
[[ -f "$qt/translations/qtbase_pt_BR.qm" ]] ||
    { echo "$qt/translations/qtbase_pt_BR.qm is missing: run scripts/windows/build-qt.sh" >&2; exit 1; }
mkdir -p "$dist/translations"
cp "$qt/translations/qtbase_pt_BR.qm" "$dist/translations/"
# Qt looks for its plug-ins and texts beside the programs.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$dist/qt.conf"
sed 's/$/\r/' "$root/LICENSE" >"$dist/LICENSE.txt"

echo "dist: $dist ($((SECONDS - started)) s)"
started=$SECONDS
makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DDIST="$dist" -DOUTFILE="$out/vorlane-config-$version-setup.exe" \
    -DICON="$root/packaging/windows/vorlane-config.ico" \
    "$root/packaging/windows/installer.nsi"
echo "installer: $out/vorlane-config-$version-setup.exe ($((SECONDS - started)) s)"
