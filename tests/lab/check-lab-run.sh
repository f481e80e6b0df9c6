#!/usr/bin/env bash
# Checks of the test lab itself, tools/lab/lab-run.
#
# Usage: check-lab-run.sh host-sysctl|killed LAB-RUN
#   host-sysctl  a host's sysctl settings: net.* keys are set in the host's namespace; any
#                other key (given at its current value, so that nothing would change even if
#                it were set) is refused, status 2 and a message naming it, before the lab
#                starts
#   killed       a lab ended by SIGTERM or SIGKILL while its command runs leaves nothing
#                behind: neither its command nor the processes that hold its hosts' and
#                boards' namespaces
# Needs root or unprivileged user namespaces (exit 77, skipped, otherwise).
set -euo pipefail

mode=$1 lab_run=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
if (( EUID != 0 )) && ! unshare --map-root-user --net true 2>/dev/null; then
    echo "SKIP: the lab needs root or unprivileged user namespaces"
    exit 77
fi
work=$(mktemp -d)
started=()
cleanup() {
    for p in "${started[@]+"${started[@]}"}"; do kill -KILL "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

check_host_sysctl() {
    local setting status out
    echo "-- a net.* key is set in the host's namespace"
    out=$("$lab_run" --host peer=10.77.1.2,net.ipv4.ip_forward=1,net.ipv4.icmp_ratelimit=0 -- \
        sh -c 'nsenter -t "$LAB_HOST_PEER_PID" -n sysctl -n net.ipv4.ip_forward net.ipv4.icmp_ratelimit')
    [[ "$out" == $'1\n0' ]] || fail "net.* settings not in the host's namespace: $out"
    echo "$out" | tr '\n' ' '; echo

    for setting in "kernel.hostname=$(cat /proc/sys/kernel/hostname)" \
        "vm.swappiness=$(cat /proc/sys/vm/swappiness)" \
        "net/../kernel/hostname=$(cat /proc/sys/kernel/hostname)" \
        "net.ipv4.ip_forward/../../../kernel/hostname=$(cat /proc/sys/kernel/hostname)" \
        "network.x=1" "net=1" "net.=1" "net..ipv4.ip_forward=1" "net.ipv4.ip_forward"; do
        echo "-- refused: $setting"
        rm -f "$work/ran"
        status=0
        out=$("$lab_run" --host peer=10.77.1.2,net.ipv4.ip_forward=1,"$setting" -- \
            touch "$work/ran" 2>&1) || status=$?
        echo "$out"
        (( status == 2 )) || fail "status $status for $setting, not 2"
        [[ ! -e "$work/ran" ]] || fail "the command ran despite $setting"
        grep -qF "only net.* sysctl settings" <<<"$out" && grep -qF "\"$setting\"" <<<"$out" \
            || fail "no message naming $setting"
    done
}

# Whether process pid is alive (a zombie counts as ended).
alive() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z ]]
}

check_killed() {
    local signal lab pids p left
    for signal in TERM KILL; do
        echo "-- SIG$signal to the lab"
        rm -f "$work/pids"
        "$lab_run" --boards 1 --host peer=10.77.1.2 --board-ns 1=1 -- sh -c \
            'echo "$LAB_HOST_PEER_PID $LAB_NET1_PID $$" >"$1.tmp" && mv "$1.tmp" "$1" && exec sleep 300' \
            sh "$work/pids" &
        lab=$!
        started+=("$lab")
        for _ in $(seq 100); do [[ -s "$work/pids" ]] && break; sleep 0.1; done
        [[ -s "$work/pids" ]] || fail "the lab did not start its command"
        read -r -a pids <"$work/pids"
        started+=("${pids[@]}")
        for p in "${pids[@]}"; do alive "$p" || fail "process $p not running before the kill"; done
        echo "lab $lab; host holder, board holder, command: ${pids[*]}"
        kill "-$signal" "$lab"
        left=()
        for _ in $(seq 50); do
            left=()
            for p in "$lab" "${pids[@]}"; do alive "$p" && left+=("$p"); done
            (( ${#left[@]} == 0 )) && break
            sleep 0.1
        done
        (( ${#left[@]} == 0 )) || fail "still running 5 s after SIG$signal to the lab: $(
            ps -o pid=,args= -p "$(IFS=,; echo "${left[*]}")")"
        wait "$lab" 2>/dev/null || true
        echo "nothing left"
    done
}

case "$mode" in
    host-sysctl) check_host_sysctl ;;
    killed) check_killed ;;
    *) fail "unknown check $mode" ;;
esac
echo "OK: lab-run $mode"
