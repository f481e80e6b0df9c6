#!/usr/bin/env bash
# The demonstration lab: seventeen simulated boards and a small firmware file, then COMMAND
# (the tool, or the screenshot program's tour); the boards end with it. The boards live in a
# namespace of their own behind the lab's bridge, so that none reports an address of the
# tool's computer: five of varied settings (two of them deliberately on one IP) and twelve
# fresh from the factory that all report 10.77.99.99, to be commissioned on the lab's spare
# addresses. The last of the twelve loses its first three settings, so that a first run of
# the commissioning window shows a failure and the next one its retry.
#
# Usage, inside the test lab:
#   tools/lab/lab-run --board-ns 1=29 -- tools/demo/demo-lab.sh [--user UID:GID] \
#       BOARD-SIM DEMO-DIR -- COMMAND [ARG...]
# --user runs the simulator as that user (the lab's root enters the boards' namespace).
# DEMO-DIR receives demo-firmware.bin, the boards' log boards.jsonl and, in received/, every
# firmware that a board takes.
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2; exit 2; }
as_user=()
if [[ "${1:-}" == --user ]]; then
    [[ "${2:-}" =~ ^([0-9]+):([0-9]+)$ ]] || usage
    as_user=(setpriv --reuid="${BASH_REMATCH[1]}" --regid="${BASH_REMATCH[2]}" --init-groups --)
    shift 2
fi
(( $# >= 4 )) && [[ "$3" == -- ]] || usage
sim=$1 dir=$2
shift 3
[[ "${LAB_NETNS:-}" == 1 && -n "${LAB_NET1_PID:-}" ]] \
    || { echo "demo-lab.sh: run it inside tools/lab/lab-run --board-ns 1=29" >&2; exit 2; }
read -r -a ips <<<"${LAB_NET1_IPS:-}"
(( ${#ips[@]} >= 29 )) || { echo "demo-lab.sh: the lab needs 29 board addresses (--board-ns 1=29)" >&2; exit 2; }

# The demo's files belong to the user whose build tree holds them.
firmware=$dir/demo-firmware.bin
# 6 KiB of readable text: it takes about seven seconds to send, pauses included.
"${as_user[@]+"${as_user[@]}"}" bash -c '
    mkdir -p "$1/received" && rm -f "$1/ready" "$1"/received/* &&
    head -c 6144 < <(yes "VORLANE DEMONSTRATION FIRMWARE - for simulated boards only.") >"$2"' \
    _ "$dir" "$firmware"

factory=()
for i in $(seq 5 16); do
    options=ip=10.77.99.99,subnet=255.255.0.0,gw=10.77.0.1,version=2.0
    (( i == 16 )) && options+=,setc-skip=3
    factory+=(--board "${ips[$i]},$options")
done
nsenter -t "$LAB_NET1_PID" -n -- "${as_user[@]+"${as_user[@]}"}" "$sim" --lab-net 1 \
    --quiet --log "$dir/boards.jsonl" --ready-file "$dir/ready" --firmware-dir "$dir/received" \
    --board "${ips[0]},version=2.1,mode=client,server-ip=10.77.0.200,server-port=502,speed=115200,domain=plant.local" \
    --board "${ips[1]},version=1.1,speed=9600" \
    --board "${ips[2]},version=2.0,ip-method=dhcp,speed=19200,parity=even" \
    --board "${ips[3]},version=2.1,mode=mixed,speed=57600,delay=1500" \
    --board "${ips[4]},ip=${ips[3]},version=2.0,speed=38400,flow=cts,data-bits=7,stop-bits=2" \
    "${factory[@]}" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [[ -f "$dir/ready" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "demo-lab.sh: the simulator did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -f "$dir/ready" ]] || { echo "demo-lab.sh: the simulator was not ready in time" >&2; exit 1; }

cat >&2 <<MSG
Demonstration lab: seventeen simulated boards behind the lab's bridge
  ${ips[0]}  version 2.1, client mode, 115200 bps
  ${ips[1]}  version 1.1
  ${ips[2]}  version 2.0, address by DHCP
  ${ips[3]}  version 2.1, answers after 1.5 s
  ${ips[4]}  version 2.0, still set to ${ips[3]}: the two warn of each other
  ${ips[5]} .. ${ips[16]}  twelve boards fresh from the factory, all reporting 10.77.99.99
Try "Procurar", then change a setting and "Gravar", then "Firmware" with
  $firmware
(boards keep what they receive in $dir/received/).
Commission the twelve: right-click the list, "Comissionar...", uncheck the first five rows,
"Numerar IPs..." from ${ips[17]}, "Firmware..." with the file above, "Verificar", "Aplicar";
one board fails its first run: "Aplicar" again retries it. Then "Relatório...".
MSG
set +e
"$@"
status=$?
exit "$status"
