#!/usr/bin/env bash
# The real program on a virtual X server of its own: time from starting it to
# its first mapped window, and its memory with a table of 32768 steps.
#   bench/window-start.sh BUILD_FOLDER      (RUNS=5 by default)
set -euo pipefail
build=$(cd "${1:?usage: bench/window-start.sh BUILD_FOLDER}" && pwd)
runs=${RUNS:-5}
program="$build/tapwell"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" window-start "$program" -- xwininfo

# start STEPS: starts the program on a table of STEPS steps; prints milliseconds to
# its first window and leaves its pid in $work/pid.
start() {
  local home="$work/home-$1-$RANDOM"
  mkdir -p "$home"
  printf '[StepCount]\r\n#=%s\r\n[FORM]\r\nStartMin=0\r\n' "$1" > "$home/Settings.ini"
  local t0 t1
  t0=$(date +%s%N)
  TAPWELL_HOME="$home" "$program" >/dev/null 2>&1 &
  echo $! > "$work/pid"
  until xwininfo -root -tree 2>/dev/null | grep -q ' 259x'; do sleep 0.005; done
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}

stop() {
  local pid
  pid=$(cat "$work/pid")
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
}

times=()
for _ in $(seq "$runs"); do
  times+=("$(start 5)")
  stop
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
echo "window-start: start to first window, 5 steps, $runs runs (ms): $sorted"

start 32768 >/dev/null
sleep 2
rss=$(awk '/VmRSS/ {print $2}' "/proc/$(cat "$work/pid")/status")
echo "window-start: memory with 32768 steps: $(( rss / 1024 )) MiB resident"
stop
