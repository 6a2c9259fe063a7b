#!/usr/bin/env bash
# Lateness of the player without a window: tapwell --play on a virtual X
# server of its own plays a stored table of ROWS steps (100 by default), each
# "wait SECONDS (0.2), click once" at a different place, against the target
# window (tapwell_target --times), which logs each click with the server's
# time. Prints the player's own lateness (actual - planned, from its report)
# at p50/p99/max, and the target's: how much more than the wait lay between
# two clicks as the server stamped them (whole milliseconds). Fails if the
# play did not end well, a click is missing, or the player acted before a
# deadline. (A wait counts from the end of the player's previous action, not
# from when the server took it: a click the server took late makes the next
# gap look short by as much, which the shortest gap shows.)
#   bench/player-lateness.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: bench/player-lateness.sh BUILD_FOLDER}" && pwd)
rows=${ROWS:-100}
seconds=${SECONDS_PER_STEP:-0.2}
program="$build/tapwell"
target="$build/tests/helpers/tapwell_target"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" player-lateness "$program" "$target"

# shellcheck source=bench/lib/step-table.sh
source "$(dirname "$0")/lib/step-table.sh"
{
  step_table "$rows" "$rows" "$seconds" 1 100 800 100 500
  printf '[FORM]\r\nStartMin=0\r\nMouseSaver=0\r\nLoop=no\r\n'
} >"$work/Settings.ini"

"$target" --times "$work/target.log" >"$work/target.out" &
pids+=($!)
for _ in $(seq 200); do grep -q ready "$work/target.out" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$work/target.out" || { echo "player-lateness: the target window did not start" >&2; exit 1; }

status=0
"$program" --play --settings "$work/Settings.ini" --report "$work/report.csv" \
  </dev/null >"$work/play.out" 2>"$work/play.err" || status=$?
[[ $status == 0 ]] || { echo "player-lateness: tapwell --play ended with $status" >&2; cat "$work/play.err" >&2; exit 1; }

presses=$(grep -c '^ButtonPress' "$work/target.log" || true)
[[ $presses == "$rows" ]] || { echo "player-lateness: $presses clicks came of $rows" >&2; exit 1; }

# p50 / p99 / max by nearest rank of the numbers on the input, one a line.
percentiles() {
  sort -g | awk '{ v[n++] = $1 }
    END {
      if (n == 0) { print "- - -"; exit }
      p50 = int(0.5 * n + 0.999999); p99 = int(0.99 * n + 0.999999)
      printf "%.3f %.3f %.3f\n", v[p50 - 1], v[p99 - 1], v[n - 1]
    }'
}
read -r own50 own99 ownmax < <(tail -n +2 "$work/report.csv" | cut -d, -f4 | percentiles)
read -r srv50 srv99 srvmax < <(awk -v s="$seconds" '/^ButtonPress/ { sub(/.*t=/, ""); t[n++] = $0 }
  END { for (i = 1; i < n; i++) print t[i] - t[i - 1] - s * 1000 }' "$work/target.log" | percentiles)
early=$(tail -n +2 "$work/report.csv" | cut -d, -f4 | awk '$1 < 0 { e++ } END { print e + 0 }')
shortest=$(awk '/^ButtonPress/ { sub(/.*t=/, ""); t[n++] = $0 }
  END { m = -1; for (i = 1; i < n; i++) { g = t[i] - t[i - 1]; if (m < 0 || g < m) m = g } print m }' "$work/target.log")

echo "Player lateness: tapwell --play, $rows steps of \"wait ${seconds} s, click\" at different places"
echo "  the player's own (actual - planned): p50 ${own50} ms, p99 ${own99} ms, max ${ownmax} ms"
echo "  at the target (gap between clicks - wait, server ms): p50 ${srv50} ms, p99 ${srv99} ms, max ${srvmax} ms; shortest gap ${shortest} ms"
echo "  the player's summary: $(tail -n 1 "$work/play.out")"
[[ -n "${KEEP_LOG:-}" ]] && cp "$work/target.log" "$KEEP_LOG" && cp "$work/report.csv" "$KEEP_LOG.csv"
[[ $early == 0 ]] || { echo "FAIL: $early actions came before their deadline"; exit 1; }
echo "PASS: every click came, no action before its deadline"
