#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
#   scripts/run.sh          the tool, on this machine's network
#   scripts/run.sh --demo   the tool inside the test lab with five simulated boards and a
#                           demonstration firmware file: no board needed
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
case "${1:-}" in
    "") ;;
    --demo) demo=1 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2; exit 2 ;;
esac

if (( demo )) && (( EUID != 0 )) && ! unshare --map-root-user --net true 2>/dev/null; then
    cat >&2 <<'MSG'
The demo runs the tool and its simulated boards in a network namespace of their own (the
test lab), which needs root or unprivileged user namespaces, and this machine allows
neither to you. Run it as root (sudo scripts/run.sh --demo), or enable unprivileged user
namespaces (sysctl kernel.unprivileged_userns_clone=1).
MSG
    exit 1
fi

scripts/install-deps.sh
cmake --preset default >/dev/null
targets=(vorlane-config vorlane-ping-helper)
(( demo )) && targets+=(vorlane-board-sim)
cmake --build --preset default --target "${targets[@]}"
build=build/default
exe=$build/src/app/vorlane-config

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    if (( demo )); then
        run="tools/lab/lab-run --boards 5 -- tools/demo/demo-lab.sh \\
    $build/tools/board-sim/vorlane-board-sim $build/demo -- xvfb-run -a -s '-screen 0 1024x768x24' $exe"
    else
        run="xvfb-run -a -s '-screen 0 1024x768x24' $exe"
    fi
    cat >&2 <<MSG
No display is available, so the tool's window cannot open here.
The tool is built at $exe. To run it on a virtual display:
    $run
MSG
    exit 1
fi

if (( demo )); then
    # In the lab the tool is root of its own namespace: its echoes need no helper.
    exec tools/lab/lab-run --boards 5 -- tools/demo/demo-lab.sh \
        "$build/tools/board-sim/vorlane-board-sim" "$build/demo" -- "$exe"
fi

# Echoes (the ping window, the check before a firmware upload) go through the ping helper
# when neither socket is allowed; only the helper gets a capability, never the tool.
if (( EUID != 0 )) && ! scripts/enable-ping.sh; then
    echo "Without it the ping window reports \"Unknown Response\" (see scripts/enable-ping.sh)." >&2
fi
exec "$exe"
