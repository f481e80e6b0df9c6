#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build (gcc),
# and one with AddressSanitizer and UndefinedBehaviorSanitizer (clang) that also runs the
# fuzz targets for a bounded time. Warnings are errors in every build. The normal build also
# makes the Debian package and checks it (tests labelled "package").
# With --windows, the Windows build's tests under Wine follow (scripts/test-windows.sh), the
# Windows build made beside the Linux suite.
set -euo pipefail
cd "$(dirname "$0")/.."
windows=false
case "${1:-}" in
--windows) windows=true ;;
"") ;;
*) echo "usage: scripts/test.sh [--windows]" >&2; exit 2 ;;
esac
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

# The Windows build needs none of the Linux one but the folder of its test programs, and on
# a new machine it first builds Qt for Windows, the longest step of all. It builds beside
# the Linux suite at the lowest priority, on the processor time that suite leaves idle, and
# its tests run after it.
if $windows; then
    mkdir -p build/windows
    windows_log="$PWD/build/windows/build.log"
    # A session of its own, so that a failing Linux suite stops it with all its compilers.
    # Where the kernel groups each session's processes for the scheduler (autogroup), a nice
    # value counts only inside the group: the new group itself gets the lowest priority too.
    setsid bash -c 'echo 19 2>/dev/null >/proc/self/autogroup; exec nice -n 19 "$@"' windows \
        scripts/build-windows.sh -DVORLANE_LINUX_BUILD="$PWD/build/default" >"$windows_log" 2>&1 &
    windows_build=$!
    trap 'kill -- "-$windows_build" 2>/dev/null || true' EXIT
fi

started=$SECONDS
for preset in default asan; do
    echo "=== $preset build ==="
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
echo "test.sh: the Linux suite took $((SECONDS - started)) s" >&2
$windows || exit 0

echo "=== Windows build (under way since the start: $windows_log) ==="
if ! wait "$windows_build"; then
    tail -n 50 "$windows_log" >&2
    echo "test.sh: the Windows build failed; its whole log is $windows_log" >&2
    exit 1
fi
trap - EXIT
grep '^build-windows.sh: .* took' "$windows_log" >&2 || true
scripts/test-windows.sh --built
