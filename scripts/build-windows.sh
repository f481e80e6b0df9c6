#!/usr/bin/env bash
# Builds every program of the tool and its test programs for 64-bit Windows, from this Debian
# machine: installs what is missing, builds Qt for Windows once into a cache outside the
# tree (scripts/windows/build-qt.sh), configures and builds the project in
# build/windows/build, then lays out build/windows/dist/ and the installer
# (scripts/windows/make-dist.sh). Pass -DVORLANE_UNITY=OFF etc. as extra CMake arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

sudo_run() { if (( EUID == 0 )); then "$@"; else sudo "$@"; fi; }

# The cross compiler and the tools of the build; Wine and NSIS for the tests and the installer.
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools cmake ninja-build wine wine64 nsis ccache)
missing=()
for p in "${packages[@]}"; do
    [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" == "install ok installed" ]] || missing+=("$p")
done
if (( ${#missing[@]} > 0 )); then
    echo "Installing: ${missing[*]}"
    sudo_run apt-get update -qq
    DEBIAN_FRONTEND=noninteractive sudo_run apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# How long each step took, for CI's time budget.
step_started=$SECONDS
took() { echo "build-windows.sh: $1 took $((SECONDS - step_started)) s" >&2; step_started=$SECONDS; }

qt="$(scripts/windows/build-qt.sh | tail -n 1)"
took "Qt for Windows (built once, then from the cache)"
build="$root/build/windows/build"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Qt's own toolchain file loads the project's one, wherever this clone lies; one source
# file per library and program (unity build) roughly halves the cold build.
"$qt/bin/qt-cmake" -G Ninja -S "$root" -B "$build" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/windows/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVORLANE_WERROR=ON -DCMAKE_UNITY_BUILD=ON \
    "${launcher[@]}" "$@" >/dev/null
cmake --build "$build"
took "the project's build"

# The folder the installer installs, and the installer itself.
scripts/windows/make-dist.sh "$build" "$root/build/windows"
took "dist/ and the installer"
