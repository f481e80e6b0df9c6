#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The ping window and the firmware command send ICMP echoes; root has raw sockets already.
(( EUID == 0 )) || scripts/enable-ping.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vorlane-config
exe=build/default/src/app/vorlane-config
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<MSG
No display is available, so the tool's window cannot open here.
The tool is built at $exe. To run it on a virtual display:
    xvfb-run -a -s '-screen 0 1024x768x24' $exe
MSG
    exit 1
fi
exec "$exe"
