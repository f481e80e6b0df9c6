#!/usr/bin/env bash
# Lets the tool send ICMP echoes (the ping window, and the check before a firmware upload)
# without running it as root.
#
# The tool first opens an ICMP datagram socket, which the kernel grants without privilege to
# the groups in net.ipv4.ping_group_range; failing that, a raw ICMP socket, which needs the
# capability CAP_NET_RAW. With neither, every echo ends in "Unknown Response".
#
# Usage: enable-ping.sh [--check | --setcap BINARY]
#   (no option)      admit all groups to ICMP datagram sockets, now and at every boot, with
#                    the drop-in /etc/sysctl.d/60-vorlane-ping.conf (the value systemd's own
#                    defaults set); does nothing when the user's groups are admitted already.
#                    Such a socket can send nothing but echo requests.
#   --check          only report; exit status 1 when the user's groups are not admitted
#   --setcap BINARY  instead give that one program CAP_NET_RAW, as the system's ping has it.
#                    File capabilities are lost whenever the binary is rebuilt, are ignored on
#                    nosuid mounts, and make the loader drop LD_* and sanitizer settings.
# Needs root (or sudo) only when it changes something.
set -euo pipefail

range_file=/proc/sys/net/ipv4/ping_group_range
dropin=/etc/sysctl.d/60-vorlane-ping.conf
all_groups="0 2147483647"

sudo_cmd=()
(( EUID == 0 )) || sudo_cmd=(sudo)

current_range() { local low high; read -r low high <"$range_file"; echo "$low $high"; }

# Whether one of the user's groups (the one who called sudo, if any) lies in the range.
admitted() {
    local low high gid
    read -r low high <"$range_file"
    for gid in $(id -G "${SUDO_USER:-$(id -un)}"); do
        (( gid >= low && gid <= high )) && return 0
    done
    return 1
}

case "${1:-}" in
    --check)
        if admitted; then
            echo "ICMP echo: allowed (net.ipv4.ping_group_range = $(current_range))"
            exit 0
        fi
        echo "ICMP echo: no datagram socket for ${SUDO_USER:-$(id -un)}" \
             "(net.ipv4.ping_group_range = $(current_range)); run $0 to allow it" >&2
        exit 1
        ;;
    --setcap)
        binary="${2:?--setcap needs the path of the built tool}"
        [[ -f "$binary" ]] || { echo "enable-ping: no file $binary" >&2; exit 2; }
        "${sudo_cmd[@]}" setcap cap_net_raw+ep "$binary"
        echo "ICMP echo: $binary may open raw sockets (repeat after every rebuild)"
        exit 0
        ;;
    "") ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2; exit 2 ;;
esac

if admitted; then
    exit 0
fi
echo "Allowing unprivileged ICMP echo sockets ($dropin)"
echo "net.ipv4.ping_group_range = $all_groups" | "${sudo_cmd[@]}" tee "$dropin" >/dev/null
"${sudo_cmd[@]}" sysctl -q -w "net.ipv4.ping_group_range=$all_groups"
