#!/usr/bin/env bash
# Click throughput on a virtual X server of its own: a burst of left clicks
# through Tapwell's X11 input operations (tapwell_clickburst) and the same
# burst through `xdotool click --repeat N --delay 0 1`, each counted by the
# target window (tapwell_target). Prints clicks per second of each, timed from
# the start of the burst until the target has received the last release, and
# fails unless every click of both arrived.
#   bench/click-throughput.sh BUILD_FOLDER      (CLICKS=10000 by default)
set -euo pipefail
build=$(cd "${1:?usage: bench/click-throughput.sh BUILD_FOLDER}" && pwd)
clicks=${CLICKS:-10000}
burst="$build/tapwell_clickburst"
target="$build/tests/helpers/tapwell_target"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" click-throughput "$burst" "$target" -- xdotool

now_ns() { date +%s%N; }

# measure NAME COMMAND...: one burst at a fresh target window; sets `received` and `rate`.
measure() {
  local name=$1; shift
  local log="$work/$name.log"
  "$target" "$log" >"$work/$name.out" &
  local target_pid=$!
  pids+=("$target_pid")
  for _ in $(seq 200); do grep -q ready "$work/$name.out" 2>/dev/null && break; sleep 0.05; done
  grep -q ready "$work/$name.out" || { echo "click-throughput: the target window did not start" >&2; exit 1; }
  xdotool mousemove 512 384

  local start end releases=0 last=-1 still=0
  start=$(now_ns)
  "$@" >/dev/null
  # Wait for the last release; give up when nothing new has come for 3 seconds.
  while :; do
    releases=$(grep -c '^ButtonRelease button=1 ' "$log" || true)
    [[ $releases -ge $clicks ]] && break
    if [[ $releases -eq $last ]]; then
      still=$((still + 1))
      [[ $still -ge 300 ]] && break
    else
      still=0
      last=$releases
    fi
    sleep 0.01
  done
  end=$(now_ns)
  local presses
  presses=$(grep -c '^ButtonPress button=1 ' "$log" || true)
  received=$(( presses < releases ? presses : releases ))
  rate=$(awk -v n="$received" -v ns="$((end - start))" 'BEGIN { printf "%.0f", n / (ns / 1e9) }')
  kill "$target_pid" 2>/dev/null || true
}

measure tapwell "$burst" "$clicks"
tapwell_received=$received tapwell_rate=$rate
measure xdotool xdotool click --repeat "$clicks" --delay 0 1
xdotool_received=$received xdotool_rate=$rate

echo "Click throughput: $clicks left clicks in one burst, counted by the target window on Xvfb $DISPLAY"
printf '  %-36s %6d of %d received  %8d clicks/s\n' "tapwell (X11InputOps::ClickLeft)" \
  "$tapwell_received" "$clicks" "$tapwell_rate"
printf '  %-36s %6d of %d received  %8d clicks/s\n' "xdotool click --repeat --delay 0" \
  "$xdotool_received" "$clicks" "$xdotool_rate"
lost=$(( (clicks - tapwell_received) + (clicks - xdotool_received) ))
if [[ $lost -ne 0 ]]; then
  echo "FAIL: $((clicks - tapwell_received)) clicks through tapwell and $((clicks - xdotool_received)) through xdotool were lost"
  exit 1
fi
echo "PASS: not one click was lost"
