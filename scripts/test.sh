#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build (gcc),
# and one with AddressSanitizer and UndefinedBehaviorSanitizer (clang) that also runs the
# fuzz targets for a bounded time. Warnings are errors in both. The normal build also makes
# the Debian package and checks it (tests labelled "package").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

if (( EUID != 0 )) && ! unshare --map-root-user --net true 2>/dev/null; then
    echo "The socket tests need a network namespace: run as root, or enable unprivileged" >&2
    echo "user namespaces (sysctl kernel.unprivileged_userns_clone=1)." >&2
    exit 1
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for preset in default asan; do
    echo "=== $preset build ==="
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

# The Windows programs, built from here and tested under Wine, once the Linux suite passed.
echo "=== windows build ==="
scripts/test-windows.sh
