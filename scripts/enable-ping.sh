#!/usr/bin/env bash
# Lets the tool built here send ICMP echoes (the ping window, and the check before a firmware
# upload) without running it as root, the way the installed package does.
#
# The tool first opens an ICMP datagram socket, which the kernel grants without privilege to
# the groups in net.ipv4.ping_group_range (Debian 12 admits none); failing that a raw socket,
# which needs CAP_NET_RAW (root has it); failing that it asks its ping helper,
# vorlane-ping-helper, a small program that can send nothing but one echo to one address.
# Only the helper may hold cap_net_raw: the tool itself never gets a capability. With none of
# the three, every echo ends in "Unknown Response".
#
# Usage: enable-ping.sh [--check | --sysctl] [HELPER]
#   (no option)  give HELPER (default build/default/src/pinghelper/vorlane-ping-helper)
#                cap_net_raw, as the package's post-install script does; nothing when echoes
#                already work for this user. Repeat after the helper is rebuilt.
#   --check      only report; exit status 1 when no way is open
#   --sysctl     instead admit all groups to ICMP datagram sockets, now and at every boot,
#                with the drop-in /etc/sysctl.d/60-vorlane-ping.conf. This changes a
#                system-wide setting: it is never done unless asked for.
# Needs root (or sudo) only when it changes something.
set -euo pipefail
cd "$(dirname "$0")/.."

range_file=/proc/sys/net/ipv4/ping_group_range
dropin=/etc/sysctl.d/60-vorlane-ping.conf
all_groups="0 2147483647"

mode=helper
case "${1:-}" in
    --check) mode=check; shift ;;
    --sysctl) mode=sysctl; shift ;;
    -*) sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
helper="${1:-build/default/src/pinghelper/vorlane-ping-helper}"

sudo_cmd=()
(( EUID == 0 )) || sudo_cmd=(sudo)
user="${SUDO_USER:-$(id -un)}"

current_range() { local low high; read -r low high <"$range_file"; echo "$low $high"; }

# Whether one of the user's groups lies in the range.
group_admitted() {
    local low high gid
    read -r low high <"$range_file"
    for gid in $(id -G "$user"); do
        (( gid >= low && gid <= high )) && return 0
    done
    return 1
}

helper_enabled() { [[ -f "$helper" ]] && getcap "$helper" 2>/dev/null | grep -q 'cap_net_raw=ep'; }

case "$mode" in
    check)
        if (( EUID == 0 )) && [[ -z "${SUDO_USER:-}" ]]; then
            echo "ICMP echo: root opens raw sockets"
        elif group_admitted; then
            echo "ICMP echo: datagram sockets (net.ipv4.ping_group_range = $(current_range))"
        elif helper_enabled; then
            echo "ICMP echo: through $helper (cap_net_raw)"
        else
            echo "ICMP echo: no way open for $user; run $0 to give $helper cap_net_raw" >&2
            exit 1
        fi
        ;;
    helper)
        if group_admitted || helper_enabled; then
            exit 0
        fi
        [[ -f "$helper" ]] || { echo "enable-ping: no file $helper (build it first)" >&2; exit 2; }
        echo "Giving the ping helper cap_net_raw, as the package does: $helper"
        "${sudo_cmd[@]}" setcap cap_net_raw+ep "$helper"
        ;;
    sysctl)
        group_admitted && exit 0
        echo "Allowing unprivileged ICMP echo sockets system-wide ($dropin)"
        echo "net.ipv4.ping_group_range = $all_groups" | "${sudo_cmd[@]}" tee "$dropin" >/dev/null
        "${sudo_cmd[@]}" sysctl -q -w "net.ipv4.ping_group_range=$all_groups"
        ;;
esac
