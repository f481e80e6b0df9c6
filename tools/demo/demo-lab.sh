#!/usr/bin/env bash
# The demonstration lab: five simulated boards of varied settings and a small firmware file,
# then COMMAND (the tool, or the screenshot program's tour); the boards end with it.
#
# Usage, inside the test lab:
#   tools/lab/lab-run --boards 5 -- tools/demo/demo-lab.sh BOARD-SIM DEMO-DIR -- COMMAND [ARG...]
# DEMO-DIR receives demo-firmware.bin, the boards' log boards.jsonl and, in received/, every
# firmware that a board takes.
set -euo pipefail

(( $# >= 4 )) && [[ "$3" == -- ]] || { sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2; exit 2; }
sim=$1 dir=$2
shift 3
[[ "${LAB_NETNS:-}" == 1 ]] || { echo "demo-lab.sh: run it inside tools/lab/lab-run --boards 5" >&2; exit 2; }
read -r -a ips <<<"${LAB_BOARD_IPS:-}"
(( ${#ips[@]} >= 5 )) || { echo "demo-lab.sh: the lab needs five board addresses (--boards 5)" >&2; exit 2; }

mkdir -p "$dir/received"
rm -f "$dir/ready" "$dir"/received/*
firmware=$dir/demo-firmware.bin
# 6 KiB of readable text: it takes about seven seconds to send, pauses included.
head -c 6144 < <(yes 'VORLANE DEMONSTRATION FIRMWARE - for simulated boards only.') >"$firmware"

"$sim" --quiet --log "$dir/boards.jsonl" --ready-file "$dir/ready" --firmware-dir "$dir/received" \
    --board "${ips[0]},version=2.1,mode=client,server-ip=10.77.0.200,server-port=502,speed=115200,domain=plant.local" \
    --board "${ips[1]},version=1.1,speed=9600" \
    --board "${ips[2]},version=2.0,ip-method=dhcp,speed=19200,parity=even" \
    --board "${ips[3]},version=2.1,mode=mixed,speed=57600,delay=1500" \
    --board "${ips[4]},version=2.0,speed=38400,flow=cts,data-bits=7,stop-bits=2" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [[ -f "$dir/ready" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "demo-lab.sh: the simulator did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -f "$dir/ready" ]] || { echo "demo-lab.sh: the simulator was not ready in time" >&2; exit 1; }

cat >&2 <<MSG
Demonstration lab: five simulated boards answer on ${ips[*]:0:5}
  ${ips[0]}  version 2.1, client mode, 115200 bps
  ${ips[1]}  version 1.1
  ${ips[2]}  version 2.0, address by DHCP
  ${ips[3]}  version 2.1, answers after 1.5 s
  ${ips[4]}  version 2.0, 7 data bits, 2 stop bits, CTS flow control
Try "Procurar", then change a setting and "Gravar", then "Firmware" with
  $firmware
(boards keep what they receive in $dir/received/).
MSG
set +e
"$@"
status=$?
exit "$status"
