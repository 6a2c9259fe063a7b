#!/usr/bin/env bash
# Steps that wait for the screen, on a virtual X server of 1920 x 1080:
#   reads    tapwell_screenbench: a colour at a point and a 64 x 64 picture
#            over the whole screen, each with its read of the screen;
#   latency  the real tapwell --play with a step waiting for the known
#            picture (10 polls a second), which tapwell_target shows after a
#            random delay: from the picture to the click (the target logs both
#            on its monotonic clock), over RUNS (5) runs; bound: two poll
#            periods and 5 ms, 205 ms;
#   peer     what a user would script instead: a shell loop of ImageMagick's
#            import for the pixel, then xdotool's click; the same colour test,
#            its latency, and import with compare -subimage-search for the
#            picture (cut short after PEER_SEARCH_SECONDS, 60). PyAutoGUI is
#            not used: pip has no copy of it on this machine.
# Prints every figure, and Tapwell's ratio to the peer. Asserts nothing on speed.
#   bench/screen-wait.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: bench/screen-wait.sh BUILD_FOLDER}" && pwd)
runs=${RUNS:-5}
search_limit=${PEER_SEARCH_SECONDS:-60}
program="$build/tapwell"
target="$build/tests/helpers/tapwell_target"
bench="$build/tapwell_screenbench"
export XVFB_SCREEN=1920x1080x24
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" screen-wait "$program" "$target" "$bench" -- xdotool import compare

px=901
py=503
cx=$((px + 32))
cy=$((py + 32))
"$bench" --write-picture "$work/known.png"

# Starts the target; the picture shows after $1 ms. Sets target_pid and target_log.
start_target() {
  target_log="$work/target-$RANDOM.log"
  "$target" --receipt-times --show "$px,$py,$1" "$target_log" >"$work/ready" &
  target_pid=$!
  pids+=("$target_pid")
  for _ in $(seq 200); do grep -q ready "$work/ready" 2>/dev/null && return; sleep 0.05; done
  echo "screen-wait: the target did not start" >&2
  exit 1
}
stop_target() { kill "$target_pid" 2>/dev/null || true; wait "$target_pid" 2>/dev/null || true; }

# The milliseconds from the picture to the first press in the target's log.
latency_ms() {
  awk '/^Shown/ { sub(/.*us=/, ""); shown = $0 }
       /^ButtonPress/ && !pressed { sub(/.*us=/, ""); pressed = $0 }
       END { if (shown == "" || pressed == "") print "none"; else printf "%.1f\n", (pressed - shown) / 1000 }' "$1"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "none"; else print v[int((NR + 1) / 2)] }'; }
worst() { sort -n | tail -n1; }

echo "-- reads (tapwell_screenbench)"
start_target 0
sleep 0.3
"$bench" "$px" "$py" | tee "$work/reads"
stop_target

echo "-- from the picture appearing to the click: tapwell --play, 10 polls a second"
cat >"$work/Settings.ini" <<INI
[StepCount]
#=1
[X]
0=40
[Y]
0=50
[MIN]
0=0
[SEC]
0=0
[#]
0=1
[L]
0=0
[WaitFor]
0=picture
[WaitPicture]
0=known.png
[WaitTimeout]
0=20
[WaitRate]
0=10
[FORM]
Loop=no
StartMin=0
MouseSaver=0
Action=0
INI
: >"$work/tapwell-latency"
for run in $(seq "$runs"); do
  start_target $((700 + RANDOM % 800))
  "$program" --play --settings "$work/Settings.ini" >/dev/null 2>&1 || true
  latency=$(latency_ms "$target_log")
  echo "run $run: $latency ms"
  [[ "$latency" != none ]] && echo "$latency" >>"$work/tapwell-latency"
  stop_target
done
tapwell_latency=$(median <"$work/tapwell-latency")
echo "tapwell: median $tapwell_latency ms, max $(worst <"$work/tapwell-latency") ms (bound 205 ms)"

echo "-- the peer: a shell loop of import for the pixel, then xdotool click"
# The colour of the picture's centre as import prints it.
start_target 0
sleep 0.3
wanted=$(import -window root -crop "1x1+$cx+$cy" txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}')
start=$(date +%s%N)
for _ in $(seq 20); do import -window root -crop "1x1+$cx+$cy" txt:- >/dev/null; done
peer_colour_us=$((($(date +%s%N) - start) / 20000))
echo "peer colour at a point (import): $peer_colour_us us a test"
stop_target
: >"$work/peer-latency"
for run in $(seq "$runs"); do
  start_target $((700 + RANDOM % 800))
  for _ in $(seq 400); do
    if import -window root -crop "1x1+$cx+$cy" txt:- | grep -q "$wanted"; then
      xdotool mousemove "$cx" "$cy" click 1
      break
    fi
    sleep 0.1
  done
  latency=$(latency_ms "$target_log")
  echo "peer run $run: $latency ms"
  [[ "$latency" != none ]] && echo "$latency" >>"$work/peer-latency"
  stop_target
done
peer_latency=$(median <"$work/peer-latency")
echo "peer: median $peer_latency ms, max $(worst <"$work/peer-latency") ms"
start_target 0
sleep 0.3
start=$(date +%s%N)
import -window root "$work/screen.png"
searched=yes
timeout "$search_limit" compare -metric AE -subimage-search "$work/screen.png" "$work/known.png" null: \
  >/dev/null 2>&1 || [[ $? -ne 124 ]] || searched=no
peer_search_ms=$((($(date +%s%N) - start) / 1000000))
stop_target
if [[ $searched == yes ]]; then
  echo "peer picture search (import + compare -subimage-search): $peer_search_ms ms"
else
  echo "peer picture search (import + compare -subimage-search): not done after $search_limit s"
fi

# The medians tapwell_screenbench printed, in microseconds.
p50_of() { grep "$1" "$work/reads" | sed -n 's/.* p50 *\([0-9.]*\) us.*/\1/p' | head -n1; }
ours_colour=$(p50_of "colour at a point, read included (MIT-SHM)")
ours_search=$(p50_of "read included: there")
awk -v ours="$ours_colour" -v peer="$peer_colour_us" \
  'BEGIN { printf "ratio, colour test: the peer takes %.0f times as long\n", peer / ours }'
awk -v ours="$ours_search" -v peer="$peer_search_ms" -v done="$searched" \
  'BEGIN { printf "ratio, picture search: the peer takes %s%.0f times as long\n", done == "yes" ? "" : "more than ", peer * 1000 / ours }'
if [[ "$tapwell_latency" != none && "$peer_latency" != none ]]; then
  awk -v ours="$tapwell_latency" -v peer="$peer_latency" \
    'BEGIN { printf "ratio, picture to click: the peer takes %.1f times as long\n", peer / ours }'
fi
