#!/usr/bin/env bash
# Idle cost of the real program: tapwell on a virtual X server of its own, with
# a two-step table loaded and the mouse saver on, left alone for IDLE_SECONDS
# (30 by default). Its polls sleep once no input has arrived for a second;
# only the pointer watch asks where the pointer is, ten times a second, so
# that a warp shows in POS. Prints the processor time it used, from
# /proc/PID/stat (user + system ticks, ended threads included), as a share of
# one core; fails above 0.25 % (the watch alone measured 0.10-0.16 % on a
# loaded two-core virtual machine, the sleeping polls 0.000 %).
#   bench/idle-cost.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: bench/idle-cost.sh BUILD_FOLDER}" && pwd)
seconds=${IDLE_SECONDS:-30}
program="$build/tapwell"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" idle-cost "$program" -- xdotool

mkdir "$work/home"
printf '%s\r\n' "[StepCount]" "#=2" "[X]" "0=600" "1=800" "[Y]" "0=300" "1=500" \
  "[MIN]" "0=0" "1=0" "[SEC]" "0=1" "1=1" "[#]" "0=1" "1=1" "[L]" "0=0" "1=0" \
  "[FORM]" "Loop=no" "StartMin=0" "MouseSaver=1" "Action=0" >"$work/home/Settings.ini"
TAPWELL_HOME="$work/home" QT_QPA_PLATFORM=xcb "$program" 2>"$work/stderr" &
tapwell=$!
pids+=("$tapwell")
# Start-up is over once its window is on the screen; give it a moment to settle.
timeout 20 xdotool search --sync --onlyvisible --classname '^tapwell$' >/dev/null ||
  { echo "idle-cost: the program's window did not appear" >&2; cat "$work/stderr" >&2; exit 1; }
sleep 2

ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$tapwell/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks) w0=$(date +%s%N)
sleep "$seconds"
t1=$(ticks) w1=$(date +%s%N)
kill -0 "$tapwell" 2>/dev/null || { echo "idle-cost: the program ended while idle" >&2; exit 1; }

read -r pct cpu_ms wall < <(awk -v t="$((t1 - t0))" -v hz="$hz" -v w="$((w1 - w0))" \
  'BEGIN { printf "%.3f %.0f %.1f\n", 100 * t / hz / (w / 1e9), 1000 * t / hz, w / 1e9 }')
echo "Idle cost: tapwell idle for ${wall} s on Xvfb $DISPLAY, no input arriving"
printf '  user + system time (/proc/PID/stat): %d ticks of 1/%d s = %d ms, %.3f %% of one core\n' \
  "$((t1 - t0))" "$hz" "$cpu_ms" "$pct"
if awk -v p="$pct" 'BEGIN { exit !(p > 0.25) }'; then
  echo "FAIL: above 0.25 % of one core"
  exit 1
fi
echo "PASS: at most 0.25 % of one core"
