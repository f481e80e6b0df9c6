#!/usr/bin/env bash
# Starts the dist folder's vorlane-config.exe under Wine on a virtual screen, waits for its
# main window and saves it as PNG; fails when the window does not show in time. Run it inside
# the test lab: the window looks for boards.
#   screenshot.sh <dist dir> <out.png>
set -euo pipefail
dist="$(cd "${1:?usage: screenshot.sh <dist dir> <out.png>}" && pwd)"
out="${2:?usage: screenshot.sh <dist dir> <out.png>}"
here="$(cd "$(dirname "$0")" && pwd)"
caption="Vorlane Configuration Tool ver"

work="$(mktemp -d)"
xvfb=""
cleanup() {
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
    [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A screen of its own, kept in a file (-fbdir) to be read back.
for number in $(seq 90 140); do
    [[ -e "/tmp/.X11-unix/X$number" || -e "/tmp/.X$number-lock" ]] || break
done
Xvfb ":$number" -screen 0 1024x768x24 -fbdir "$work" -nolisten tcp 2>"$work/xvfb.log" &
xvfb=$!
export DISPLAY=":$number" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The Windows platform plug-in, not the tests' offscreen one.
unset QT_QPA_PLATFORM
wine "$dist/vorlane-config.exe" >"$work/app.log" 2>&1 &

# A fresh Wine prefix alone takes about ten seconds, much longer on a busy machine.
deadline=$((SECONDS + 420))
geometry=""
while ((SECONDS < deadline)); do
    info="$(xwininfo -root -tree 2>/dev/null | grep -F "\"$caption" | head -1 || true)"
    if [[ -n "$info" ]]; then
        id="$(awk '{print $1}' <<<"$info")"
        details="$(xwininfo -id "$id" 2>/dev/null || true)"
        if grep -q "Map State: IsViewable" <<<"$details"; then
            value() { awk -F: -v key="$1" '$1 ~ key {gsub(/ /, "", $2); print $2}' <<<"$details"; }
            geometry="$(value "Absolute upper-left X") $(value "Absolute upper-left Y") $(value "^ *Width") $(value "^ *Height")"
            break
        fi
    fi
    sleep 2
done
if [[ -z "$geometry" ]]; then
    echo "the main window (\"$caption ...\") did not show under Wine" >&2
    cat "$work/app.log" >&2
    exit 1
fi
# Let it paint.
sleep 5
mkdir -p "$(dirname "$out")"
# shellcheck disable=SC2086
"$here/xwd-png.py" "$work/Xvfb_screen0" $geometry "$out"
echo "main window at $geometry: $out"
