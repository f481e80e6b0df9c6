#!/usr/bin/env bash
# Renders the SVG artwork as the PNGs the Windows build compiles in (its Qt has no SVG module)
# and the programs' icon, with this machine's Qt. The results are committed: run it again
# after changing an SVG.
#   resources/images/*.svg                    -> resources/images/png/*.png
#   packaging/example.kalvor.VorlaneConfig.svg -> packaging/windows/vorlane-config.ico
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/svg-png"
cmake -G Ninja -S "$root/tools/svg-png" -B "$build" >/dev/null
cmake --build "$build" >/dev/null
mkdir -p "$root/resources/images/png" "$root/packaging/windows"
pairs=()
for svg in "$root"/resources/images/*.svg; do
    name="$(basename "$svg" .svg)"
    pairs+=("$svg" "$root/resources/images/png/$name.png")
done
pairs+=("$root/packaging/example.kalvor.VorlaneConfig.svg" "$root/packaging/windows/vorlane-config.ico")
QT_QPA_PLATFORM=offscreen "$build/vorlane-svg-png" "${pairs[@]}"
