#!/usr/bin/env bash
# A soak of the real program on a virtual X server of its own: a 5-step table
# with LOOP on runs for SOAK_SECONDS (600 by default) against the target
# window. Memory is sampled as it goes; at the end the program is closed like
# a user closes it, and the clicks its counter saved must equal the presses the
# target received.
#   bench/soak.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: bench/soak.sh BUILD_FOLDER}" && pwd)
seconds=${SOAK_SECONDS:-600}
program="$build/tapwell"
target="$build/tests/helpers/tapwell_target"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" soak "$program" "$target" -- xdotool xwininfo

"$target" "$work/target.log" > "$work/target.out" &
pids+=($!)
until grep -q ready "$work/target.out" 2>/dev/null; do sleep 0.05; done

# Five steps over the target (which covers the screen), 0.2 s apart, LOOP on.
home="$work/home"
mkdir -p "$home"
{
  printf '[StepCount]\r\n#=5\r\n[FORM]\r\nStartMin=0\r\nMouseSaver=0\r\nLoop=yes\r\n'
  for section in X Y MIN SEC '#' L; do
    printf '[%s]\r\n' "$section"
    for row in 0 1 2 3 4; do
      case $section in
        X) value=$((400 + row * 40)) ;;
        Y) value=$((500 + row * 20)) ;;
        MIN) value=0 ;;
        SEC) value=0.2 ;;
        '#') value=1 ;;
        L) value=0 ;;
      esac
      printf '%s=%s\r\n' "$row" "$value"
    done
  done
} > "$home/Settings.ini"
TAPWELL_HOME="$home" "$program" > "$work/program.out" 2>&1 &
pid=$!
pids+=("$pid")
until xwininfo -root -tree 2>/dev/null | grep -q ' 259x.*+13+7'; do sleep 0.05; done
sleep 0.5

rss() { awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status"; }
# START: the control bar's first image, under a table of five rows (panel 170.67 px).
xdotool mousemove 73 $((7 + 105 + 171 + 5 + 12)) click 1
echo "soak: running ${seconds}s; memory at the start: $(rss) MiB"
samples=()
for ((elapsed = 0; elapsed < seconds; elapsed += 30)); do
  sleep $((seconds - elapsed < 30 ? seconds - elapsed : 30))
  samples+=("$(rss)")
done
echo "soak: memory every 30 s (MiB): ${samples[*]}"

# STOP, then close the way a user does; the shut-down saves the counter.
xdotool key Escape
sleep 0.5
xdotool mousemove $((13 + 6 + 222 + 8)) $((7 - 4 + 10 + 7)) click 1
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
saved=$(awk -F= '/^Total#/ {gsub("\r", "", $2); print $2}' "$home/Settings.ini")
received=$(grep -c '^ButtonPress button=1' "$work/target.log" || true)
echo "soak: the program counted $saved clicks; the target received $received"
if [[ "$saved" == "$received" && "$received" -gt 0 ]]; then
  echo "PASS: every click arrived"
else
  echo "FAIL: clicks lost or miscounted"
  exit 1
fi
