#!/usr/bin/env bash
# Builds the tool for Windows (scripts/build-windows.sh) and runs its tests: every test
# program under Wine inside the test lab, each in a Wine prefix of its own copied from one
# made fresh for this run. With --built, the build is there already (scripts/test.sh builds
# it beside the Linux suite) and only the tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The black-box tests of the command line come from the Linux build, run before.
if [[ "${1:-}" != --built ]]; then
    scripts/build-windows.sh -DVORLANE_LINUX_BUILD="$PWD/build/default"
fi
build="$PWD/build/windows/build"
rm -rf "$build/wine-template" "$build/wine-template.lock"
export QT_QPA_PLATFORM=offscreen
started=$SECONDS
status=0
# Under Wine the tests mostly wait on the lab and on Wine's own start: twice as many as
# there are processors keep them busy.
ctest --test-dir "$build" --output-on-failure --parallel "$((2 * $(nproc)))" || status=$?
echo "test-windows.sh: the tests under Wine took $((SECONDS - started)) s" >&2
exit "$status"
