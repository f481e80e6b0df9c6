#!/usr/bin/env bash
# Installs what is missing, builds the tool and `vorlane`, and starts the tool.
#   scripts/run.sh                        the tool, on this machine's network
#   scripts/run.sh --demo                 the tool inside the test lab with seventeen simulated
#                                         boards (twelve fresh from the factory, to commission)
#                                         and a demonstration firmware file: no board needed
#   scripts/run.sh --demo --shell [CMD]   a shell (or CMD) inside the demo's lab instead of the
#                                         tool, `vorlane` on its PATH: `vorlane search` there
#                                         finds the boards the tool would
# It builds as the user who runs it, also under sudo. Only the demo's lab needs root: it gets
# it through sudo when this machine allows no unprivileged user namespaces, and the tool (or
# the shell) in the lab runs as that user again.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2; exit 2; }
demo=0
shell=0
case "${1:-}" in
    "") ;;
    --demo) demo=1; shift ;;
    *) usage ;;
esac
if (( demo )) && [[ "${1:-}" == --shell ]]; then
    shell=1
    shift
fi
(( $# == 0 || shell )) || usage

# The calling user: under sudo the one who called it, whose build tree this is.
uid=$(id -u) gid=$(id -g)
if (( EUID == 0 )) && [[ -n "${SUDO_UID:-}" && "${SUDO_UID}" != 0 ]]; then
    uid=$SUDO_UID gid=${SUDO_GID:-$SUDO_UID}
fi
IFS=: read -r name _ _ _ _ home _ < <(getent passwd "$uid") || { name=$(id -un) home=$HOME; }
# The calling user's environment for what runs as that user after sudo: its home, the
# display and the session.
user_env=(HOME="$home" USER="$name" LOGNAME="$name")
for var in PATH LANG LANGUAGE LC_ALL TERM DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_RUNTIME_DIR \
    XDG_SESSION_TYPE DBUS_SESSION_BUS_ADDRESS CCACHE_BASEDIR CMAKE_CXX_COMPILER_LAUNCHER \
    CMAKE_C_COMPILER_LAUNCHER; do
    [[ -n "${!var:-}" ]] && user_env+=("$var=${!var}")
done
as_user=()
if (( uid != EUID )); then
    as_user=(setpriv --reuid="$uid" --regid="$gid" --init-groups -- env "${user_env[@]}")
fi

# The demo's lab: unprivileged where user namespaces are allowed, else as root through sudo
# with its command run as the calling user again.
lab=(tools/lab/lab-run --board-ns 1=29)
in_lab=("${as_user[@]+"${as_user[@]}"}")
if (( demo && EUID != 0 )) && ! unshare --map-root-user --net true 2>/dev/null; then
    if ! command -v sudo >/dev/null; then
        cat >&2 <<'MSG'
The demo runs the tool and its simulated boards in a network namespace of their own (the
test lab), which needs root or unprivileged user namespaces. This machine allows no
unprivileged user namespaces and has no sudo: install sudo, or enable them (sysctl
kernel.unprivileged_userns_clone=1), or run the demo as root.
MSG
        exit 1
    fi
    echo "The demo's test lab needs root here: asking sudo for it (the build stays yours)." >&2
    lab=(sudo -- "${lab[@]}")
    in_lab=(setpriv --reuid="$uid" --regid="$gid" --init-groups -- env "${user_env[@]}")
fi
if (( ${#in_lab[@]} )); then
    # Not root in the lab: its echoes take the lab's own ICMP datagram sockets.
    lab+=(--setup "lab=sysctl -q -w net.ipv4.ping_group_range='0 2147483647'")
fi

scripts/install-deps.sh
build=build/default
if [[ -e $build ]] && ! "${as_user[@]+"${as_user[@]}"}" test -w "$build"; then
    echo "$build is not writable by $name (left by an earlier build as root?): sudo chown -R $name: build" >&2
    exit 1
fi
"${as_user[@]+"${as_user[@]}"}" cmake --preset default >/dev/null
targets=(vorlane-config vorlane vorlane-ping-helper)
(( demo )) && targets+=(vorlane-board-sim)
"${as_user[@]+"${as_user[@]}"}" cmake --build --preset default --target "${targets[@]}"
exe=$build/src/app/vorlane-config
cli_dir=$PWD/$build/src/cli
# The lab's root starts the boards in their namespace (as the calling user when that is not
# the lab's root); the tool runs as that user.
demo_user=()
(( ${#in_lab[@]} )) && demo_user=(--user "$uid:$gid")
demo_lab=(tools/demo/demo-lab.sh "${demo_user[@]+"${demo_user[@]}"}"
    "$build/tools/board-sim/vorlane-board-sim" "$build/demo" --)

if (( shell )); then
    (( $# )) || set -- bash
    [[ -t 0 && "$1" == bash && $# == 1 ]] && cat >&2 <<MSG
A shell inside the demo's lab, as $name: \`vorlane search --wait 2500\` lists the seventeen
boards the tool finds (one answers after 1.5 s), \`vorlane show 10.77.64.12\` shows one.
\`exit\` ends the shell, the boards and the lab.
MSG
    exec "${lab[@]}" -- "${demo_lab[@]}" "${in_lab[@]+"${in_lab[@]}"}" \
        env PATH="$cli_dir:$PATH" "$@"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    if (( demo )); then
        run="${lab[*]} -- ${demo_lab[*]} ${in_lab[*]+"${in_lab[*]} "}\\
    xvfb-run -a -s '-screen 0 1024x768x24' $exe"
    else
        run="xvfb-run -a -s '-screen 0 1024x768x24' $exe"
    fi
    cat >&2 <<MSG
No display is available, so the tool's window cannot open here.
The tool is built at $exe, \`vorlane\` at $build/src/cli/vorlane. To run the tool on a virtual display:
    $run
MSG
    (( demo )) && echo "Or try \`vorlane\` inside the demo's lab: scripts/run.sh --demo --shell" >&2
    exit 1
fi

if (( demo )); then
    # In an unprivileged lab the tool is root of its own namespace and echoes on a raw
    # socket; in a lab that sudo made, on the lab's datagram sockets.
    exec "${lab[@]}" -- "${demo_lab[@]}" "${in_lab[@]+"${in_lab[@]}"}" "$exe"
fi

# Echoes (the ping window, the check before a firmware upload) go through the ping helper
# when neither socket is allowed; only the helper gets a capability, never the tool.
if (( uid != 0 )) && ! scripts/enable-ping.sh; then
    echo "Without it the ping window reports \"Unknown Response\" (see scripts/enable-ping.sh)." >&2
fi
exec "${as_user[@]+"${as_user[@]}"}" "$exe"
