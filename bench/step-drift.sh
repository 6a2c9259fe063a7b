#!/usr/bin/env bash
# Drift between steps through the real program: tapwell on a virtual X server
# of its own runs a stored table of ROWS steps (20 by default), each "wait
# SECONDS (0.5), click once" at a different place, started by AutoStart; the
# target window (tapwell_target --times) logs each click with the server's
# time. A step's wait begins when the previous step's action ended, so the
# clicks should be SECONDS apart: prints how much later than that the last
# click came, in all and per step, and the same for a table of BIG_ROWS
# (32768) rows of which the first ROWS run. Fails if any click came early.
#   bench/step-drift.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: bench/step-drift.sh BUILD_FOLDER}" && pwd)
rows=${ROWS:-20}
seconds=${SECONDS_PER_STEP:-0.5}
big=${BIG_ROWS:-32768}
program="$build/tapwell"
target="$build/tests/helpers/tapwell_target"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" step-drift "$program" "$target" -- xdotool

# shellcheck source=bench/lib/step-table.sh
source "$(dirname "$0")/lib/step-table.sh"

# settings ROWS_IN_TABLE ROWS_THAT_CLICK: a table whose first rows wait and
# click at places across the screen; the rest click nothing and end the run.
settings() {
  step_table "$1" "$2" "$seconds" 1 400 800 300 400
  printf '[FORM]\r\nAutoStart=yes\r\nStartMin=1\r\nMouseSaver=0\r\nLoop=no\r\nFirstRun=1\r\n'
}

# measure NAME ROWS_IN_TABLE: prints "lateness_ms per_step_ms early_clicks".
measure() {
  local name=$1 all=$2 home="$work/$1"
  mkdir -p "$home"
  settings "$all" "$rows" >"$home/Settings.ini"
  "$target" --times "$work/$name.log" >"$work/$name.out" &
  local target_pid=$!
  pids+=("$target_pid")
  for _ in $(seq 200); do grep -q ready "$work/$name.out" 2>/dev/null && break; sleep 0.05; done
  TAPWELL_HOME="$home" QT_QPA_PLATFORM=xcb "$program" 2>"$work/$name.err" &
  local app=$!
  pids+=("$app")
  local want=$((rows * 2)) waited=0
  local limit
  limit=$(awk -v r="$rows" -v s="$seconds" 'BEGIN { printf "%d", r * s * 20 + 200 }')
  while (($(grep -c '^Button' "$work/$name.log" 2>/dev/null || true) < want)); do
    sleep 0.05
    waited=$((waited + 1))
    ((waited < limit)) || { echo "step-drift: $name: the clicks did not all come" >&2; exit 1; }
  done
  kill "$app" "$target_pid" 2>/dev/null || true
  [[ -n "${KEEP_LOG:-}" ]] && cp "$work/$name.log" "$KEEP_LOG"
  # The server stamps events in whole milliseconds, and not always at the same
  # point of its work: a gap one millisecond short of the wait is that, and
  # only a shorter one is early.
  awk -v s="$seconds" '/^ButtonPress/ { sub(/.*t=/, ""); t[n++] = $0 }
    END {
      early = 0; least = -1
      for (i = 1; i < n; i++) {
        gap = t[i] - t[i - 1]
        if (gap < s * 1000 - 1) early++
        if (least < 0 || gap < least) least = gap
      }
      late = t[n - 1] - t[0] - (n - 1) * s * 1000
      printf "%d %.2f %d %d\n", late, late / (n - 1), early, least
    }' "$work/$name.log"
}

read -r late per early least < <(measure small "$rows")
read -r big_late big_per big_early big_least < <(measure big "$big")
echo "Step drift: $rows steps of \"wait ${seconds} s, click\" at different places, through the real program"
echo "  in a table of $rows rows:    last click ${late} ms later than the waits add up to, ${per} ms a step; shortest gap ${least} ms"
echo "  in a table of $big rows: last click ${big_late} ms later than the waits add up to, ${big_per} ms a step; shortest gap ${big_least} ms"
[[ "$early" == 0 && "$big_early" == 0 ]] || { echo "FAIL: a click came before its wait was over"; exit 1; }
echo "PASS: no click came early"
