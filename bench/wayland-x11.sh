#!/usr/bin/env bash
# The player on Wayland against X11 on the same machine: a headless sway of
# its own (wlroots backend, a native Wayland target window) and a virtual X
# server of its own (X11 backend, the X11 target window). On each, PASSES
# times (3 by default), taking turns:
#  - lateness: tapwell --play of a stored table of ROWS steps (50), each
#    "wait SECONDS_PER_STEP (0.1 s), click once" at a different place. Shown
#    at p50/p99/max over every pass: the player's own (actual - planned, from
#    its --report), and the receiver's: how much later than planned each
#    press reached the target window (read by the window's clock, planned
#    by the player's), the two clocks lined up by the pass's quickest
#    delivery (the least read - actual), so it adds to the player's
#    lateness what the delivery took beyond the quickest;
#  - burst: tapwell --play of one step that clicks CLICKS times (10000) at one
#    place, counted by the target window: the clicks it got, the rate from
#    the first press it read to the last (the median of the whole bursts),
#    and whether the window lived through it (sway disconnects a client
#    whose events it can no longer queue).
# Both targets stamp each button event with CLOCK_MONOTONIC when they read
# it (--receipt-times), so the two sides are measured alike. Skips (exit 0)
# where sway is not installed; fails if a play did not end well, a click was
# lost, or the wrong backend was chosen.
#   bench/wayland-x11.sh BUILD_FOLDER
set -euo pipefail
name=wayland-x11
build=$(cd "${1:?usage: bench/wayland-x11.sh BUILD_FOLDER}" && pwd)
passes=${PASSES:-3}
rows=${ROWS:-50}
seconds=${SECONDS_PER_STEP:-0.1}
clicks=${CLICKS:-10000}
program="$build/tapwell"
x11_target="$build/tests/helpers/tapwell_target"
wayland_target="$build/tests/wayland/tapwell_wayland_target"

if ! command -v sway >/dev/null; then
  echo "$name: skipped: sway is not installed (scripts/install-deps), so there is no Wayland side to measure"
  exit 0
fi
# sway refuses to run as root: then it runs as nobody, as the tests run it.
as_user=()
if [[ $(id -u) == 0 ]]; then
  command -v setpriv >/dev/null || { echo "$name: skipped: running as root and setpriv is missing"; exit 0; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" "$name" "$program" "$x11_target" "$wayland_target"
# shellcheck source=bench/lib/step-table.sh
source "$(dirname "$0")/lib/step-table.sh"

# sway's own folder (-V: its log names a client it disconnects): readable by the user it runs as (config, HOME), with its
# runtime folder (0700) owned by that user. $work stays the clients' own.
sway_home=$(mktemp -d)
finish() {
  [[ -z "${KEEP_WORK:-}" ]] || cp -r "$work" "$KEEP_WORK"
  cleanup
  rm -rf "$sway_home"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
chmod 755 "$sway_home"
mkdir "$sway_home/run"
[[ ${#as_user[@]} == 0 ]] || chown 65534:65534 "$sway_home/run"
chmod 700 "$sway_home/run"
printf '%s\n' "output HEADLESS-1 mode 1280x720 position 0 0" "xwayland disable" "default_border none" \
  "default_floating_border none" >"$sway_home/config"
chmod 644 "$sway_home/config"
env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK XDG_RUNTIME_DIR="$sway_home/run" HOME="$sway_home" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
  "${as_user[@]}" sway -V -c "$sway_home/config" </dev/null >"$work/sway.log" 2>&1 &
pids+=($!)
wayland_display='' sway_socket=''
for _ in $(seq 300); do
  for socket in "$sway_home"/run/wayland-* "$sway_home"/run/sway-ipc.*; do
    [[ -S "$socket" ]] || continue
    case "$socket" in
      */sway-ipc.*) sway_socket=$socket ;;
      *) wayland_display=$socket ;;
    esac
  done
  [[ -n "$wayland_display" && -n "$sway_socket" ]] && break
  sleep 0.05
done
[[ -n "$wayland_display" && -n "$sway_socket" ]] || {
  echo "$name: sway did not start" >&2
  cat "$work/sway.log" >&2
  exit 1
}
sway_version=$(sway --version | awk '{ print $NF }')

# The environment of each side, as the start of a command: its session only.
# (A plain command, not a function, so that a program started in the
# background has the pid in $!.)
on_sway=(env -u DISPLAY TAPWELL_BACKEND=wlroots WAYLAND_DISPLAY="$wayland_display" SWAYSOCK="$sway_socket"
  QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1)
on_x11=(env -u WAYLAND_DISPLAY -u SWAYSOCK TAPWELL_BACKEND=x11 QT_QPA_PLATFORM=xcb)

# start_target SIDE LOG: a fresh target window covering the screen; its pid in $target_pid.
start_target() {
  local side=$1 log=$2
  if [[ $side == sway ]]; then
    "${on_sway[@]}" "$wayland_target" --fullscreen --receipt-times "$log" >"$log.out" 2>"$log.err" &
  else
    "${on_x11[@]}" "$x11_target" --receipt-times "$log" >"$log.out" 2>"$log.err" &
  fi
  target_pid=$!
  pids+=("$target_pid")
  for _ in $(seq 300); do grep -q ready "$log.out" 2>/dev/null && break; sleep 0.05; done
  grep -q ready "$log.out" || { echo "$name: the $side target window did not start" >&2; cat "$log.err" >&2; exit 1; }
}

# play SIDE RUN: tapwell --play of $work/RUN.ini with its report in $work/RUN.csv.
play() {
  local side=$1 run=$2 status=0 start
  if [[ $side == sway ]]; then start=("${on_sway[@]}"); else start=("${on_x11[@]}"); fi
  # In the background, so that a signal ends the benchmark at once.
  "${start[@]}" "$program" --play --settings "$work/$run.ini" --report "$work/$run.csv" \
    </dev/null >"$work/$run.play" 2>"$work/$run.err" &
  pids+=($!)
  wait "$!" || status=$?
  [[ $status == 0 ]] || { echo "$name: tapwell --play on $side ended with $status" >&2; cat "$work/$run.err" >&2; exit 1; }
  local backend
  backend=$(head -n 1 "$work/$run.play")
  case "$side:$backend" in
    sway:"input: wlroots"* | x11:"input: x11"* | x11:step*) ;;
    *) echo "$name: the player on $side chose another backend: $backend" >&2; exit 1 ;;
  esac
}

# wait_for_releases LOG COUNT: until COUNT releases are logged, or nothing new came for 3 s.
wait_for_releases() {
  local log=$1 count=$2 got last=-1 still=0
  while :; do
    got=$(grep -c '^ButtonRelease' "$log" || true)
    ((got >= count)) && return
    if ((got == last)); then
      still=$((still + 1))
      ((still >= 300)) && return
    else
      still=0 last=$got
    fi
    sleep 0.01
  done
}

# The receipt times of the presses in LOG, in microseconds, one a line.
press_times() { sed -n 's/^ButtonPress .* us=\([0-9]*\).*/\1/p' "$1"; }

{
  step_table "$rows" "$rows" "$seconds" 1 100 800 100 500
  printf '[FORM]\r\nStartMin=0\r\nMouseSaver=0\r\nLoop=no\r\n'
} >"$work/lateness.ini"
{
  step_table 1 1 0 "$clicks" 640 1 360 1
  printf '[FORM]\r\nStartMin=0\r\nMouseSaver=0\r\nLoop=no\r\n'
} >"$work/burst.ini"

lost=0
for ((pass = 1; pass <= passes; pass++)); do
  for side in sway x11; do
    run="$side-lateness-$pass"
    cp "$work/lateness.ini" "$work/$run.ini"
    start_target "$side" "$work/$run.log"
    play "$side" "$run"
    wait_for_releases "$work/$run.log" "$rows"
    kill "$target_pid" 2>/dev/null || true
    got=$(press_times "$work/$run.log" | wc -l)
    ((got == rows)) || { echo "$name: $side pass $pass: $got of $rows clicks came" >&2; lost=1; }
    tail -n +2 "$work/$run.csv" | cut -d, -f4 >>"$work/$side-own.ms"
    # How much later than planned each press reached the window: read -
    # planned, less the least read - actual of the pass (the two clocks'
    # offset plus the quickest delivery).
    ((got != rows)) || paste -d, <(tail -n +2 "$work/$run.csv" | cut -d, -f2,3) <(press_times "$work/$run.log") |
      awk -F, '{ planned[n] = $1 * 1000; read[n] = $3 / 1000; d = read[n] - $2 * 1000; if (!n || d < least) least = d; n++ }
        END { for (i = 0; i < n; i++) printf "%.3f\n", read[i] - planned[i] - least }' >>"$work/$side-receiver.ms"

    run="$side-burst-$pass"
    cp "$work/burst.ini" "$work/$run.ini"
    start_target "$side" "$work/$run.log"
    play "$side" "$run"
    wait_for_releases "$work/$run.log" "$clicks"
    # A window that fell too far behind can have been disconnected (and ended).
    alive=yes
    if ! kill -0 "$target_pid" 2>/dev/null; then
      alive=no
      echo "$name: $side pass $pass: the window ended during the burst:" \
        "$(cat "$work/$run.log.err") $(grep -F "(pid $target_pid)" "$work/sway.log" 2>/dev/null || true)" >&2
    fi
    kill "$target_pid" 2>/dev/null || true
    press_times "$work/$run.log" | awk -v side="$side" -v alive="$alive" '{ if (n++ == 0) first = $1; last = $1 }
      END {
        span = last - first
        printf "%s %d %.0f %s\n", side, n, (n > 1 && span > 0 ? (n - 1) * 1e6 / span : 0), alive
      }' >>"$work/bursts"
  done
done

# p50/p99/max by nearest rank of the numbers on the input, one a line.
percentiles() {
  sort -g | awk '{ v[n++] = $1 }
    END {
      if (n == 0) { print "-"; exit }
      p50 = int(0.5 * n + 0.999999); p99 = int(0.99 * n + 0.999999)
      printf "%.2f / %.2f / %.2f\n", v[p50 - 1], v[p99 - 1], v[n - 1]
    }'
}
# burst_figure SIDE received|rate|ended: the fewest clicks received, the
# median rate of the whole bursts, or in how many passes the window ended.
burst_figure() {
  case $2 in
    received)
      awk -v side="$1" -v n="$clicks" '$1 == side && (m == "" || $2 < m) { m = $2 }
        END { printf "%d of %d\n", m, n }' "$work/bursts" ;;
    rate)
      awk -v side="$1" -v n="$clicks" '$1 == side && $2 == n { print $3 }' "$work/bursts" | sort -g |
        awk '{ v[n++] = $1 }
          END { if (n == 0) print "-"; else printf "%d /s\n", n % 2 ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2 }' ;;
    ended)
      awk -v side="$1" '$1 == side { n++; if ($4 == "no") e++ } END { printf "%d of %d\n", e, n }' "$work/bursts" ;;
  esac
}
[[ $(wc -l <"$work/bursts") == $((2 * passes)) ]] || { echo "$name: a burst was not counted" >&2; lost=1; }
while read -r side received _; do
  ((received == clicks)) || { echo "$name: a $side burst: $received of $clicks clicks came" >&2; lost=1; }
done <"$work/bursts"

echo "Wayland (sway $sway_version headless, wlroots backend) against X11 (Xvfb, XTest), the same machine:"
echo "  $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $passes passes each"
printf '  %-44s %-24s %s\n' "" "sway" "X11"
printf '  %-44s %-24s %s\n' "lateness, player's own, p50/p99/max ms" \
  "$(percentiles <"$work/sway-own.ms")" "$(percentiles <"$work/x11-own.ms")"
printf '  %-44s %-24s %s\n' "lateness at the receiver, p50/p99/max ms" \
  "$(percentiles <"$work/sway-receiver.ms")" "$(percentiles <"$work/x11-receiver.ms")"
printf '  %-44s %-24s %s\n' "burst of $clicks: clicks received (fewest)" \
  "$(burst_figure sway received)" "$(burst_figure x11 received)"
printf '  %-44s %-24s %s\n' "burst: rate, first to last press (median)" \
  "$(burst_figure sway rate)" "$(burst_figure x11 rate)"
printf '  %-44s %-24s %s\n' "burst: passes in which the window ended" \
  "$(burst_figure sway ended)" "$(burst_figure x11 ended)"
echo "  (lateness: $rows steps of \"wait $seconds s, click\" a pass; at the receiver: when the window"
echo "   read each press against the player's plan, lined up by the pass's quickest delivery)"
[[ $lost == 0 ]] || { echo "FAIL: clicks were lost (above)"; exit 1; }
echo "PASS: every click arrived on both"
