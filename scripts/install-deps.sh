#!/usr/bin/env bash
# Installs what building, running and testing the tool need on Debian 12, and nothing
# when everything is there already. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev   # toolchains; clang for sanitizers and libFuzzer
    qt6-base-dev qt6-base-dev-tools libgl-dev        # Qt 6 Widgets, Network, Test; uic, moc, rcc
    qt6-svg-dev                                      # the SVG artwork of the windows
    libqt6sql6-sqlite libqt6sql6-psql                # Qt SQL's drivers: the journal, the team's
    postgresql                                       # a throwaway server for the team journal's test
    qt6-base-private-dev                             # the accessibility test turns Qt's on offscreen
    fonts-liberation                                 # metric-compatible Arial and Courier New
    qt6-translations-l10n                            # Qt's own texts in Brazilian Portuguese
    iproute2 util-linux procps                       # the test lab: ip, unshare, nsenter, sysctl
    libcap2-bin                                      # setcap, getcap: the ping helper's capability
    dpkg-dev file binutils                           # the package: dependencies from the binaries
    lintian desktop-file-utils appstream             # checking the package, its menu entry, metainfo
    xvfb xauth                                       # running the windows without a display
    poppler-utils                                    # pdftotext: the commissioning report's PDF in tests
)

missing=()
for p in "${packages[@]}"; do
    if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]]; then
        missing+=("$p")
    fi
done
(( ${#missing[@]} == 0 )) && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
(( EUID == 0 )) || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
