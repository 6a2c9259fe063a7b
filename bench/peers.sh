#!/usr/bin/env bash
# Tapwell beside the tools a Linux user would pick instead, the same work for
# each, on one virtual X server, every click logged with the server's time by
# the target window (tapwell_target --times):
#   drift  STEPS (20) steps of "wait WAIT (3) s, click" at different places:
#          how much later than the waits add up to the last click came
#          (median of DRIFT_RUNS, 3, and each run); Tapwell twice, minimised
#          ("Minimize on START" on) and with its window shown beside the
#          clicks, since the window's redraws between the steps must not
#          cost the schedule anything;
#   burst  CLICKS (10000) clicks at one place as fast as the tool can: clicks
#          per second at the target (median of BURST_RUNS, 3), and whether
#          every one arrived;
#   idle   processor time of the program left alone for IDLE_SECONDS (30)
#          with its window open (xdotool and xte are not resident: nothing).
# Peers: xdotool and xte (xautomation) always; Actiona's idle figure when it is
# installed (scripts/install-deps bench installs all three). Prints each figure
# and Tapwell's ratio to the best peer. Beside the drift it prints the floor:
# tapwell_stepfloor, a bare client that waits as Tapwell does (from the
# server's answer to the previous click, never early) and does nothing else,
# so what this machine's X server and scheduler cost shows apart from ours.
#   bench/peers.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: bench/peers.sh BUILD_FOLDER}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
steps=${STEPS:-20}
wait_s=${WAIT:-3}
clicks=${CLICKS:-10000}
idle=${IDLE_SECONDS:-30}
program="$build/tapwell"
target="$build/tests/helpers/tapwell_target"
floor="$build/tapwell_stepfloor"
"$root/scripts/install-deps" bench >/dev/null 2>&1 || true
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" peers "$program" "$target" "$floor" -- xdotool xte

# Clear of the program's own window, which opens at the top left.
x_of() { echo $((400 + ($1 * 37) % 600)); }
y_of() { echo $((300 + ($1 * 53) % 400)); }

# with_target NAME COMMAND...: runs COMMAND while a fresh target logs to $work/NAME.log.
start_target() {
  "$target" --times "$work/$1.log" >"$work/$1.out" &
  target_pid=$!
  pids+=("$target_pid")
  for _ in $(seq 200); do grep -q ready "$work/$1.out" 2>/dev/null && break; sleep 0.05; done
}
stop_target() { kill "$target_pid" 2>/dev/null || true; wait "$target_pid" 2>/dev/null || true; }

# wait_for_presses NAME COUNT SECONDS
wait_for_presses() {
  local deadline=$((SECONDS + $3))
  while (($(grep -c '^ButtonRelease' "$work/$1.log" 2>/dev/null || true) < $2)); do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# lateness NAME: ms the last press came after first + (n-1) waits; "early" when a gap was short.
lateness() {
  awk -v s="$wait_s" '/^ButtonPress/ { sub(/.*t=/, ""); t[n++] = $0 }
    END {
      early = 0
      for (i = 1; i < n; i++) if (t[i] - t[i - 1] < s * 1000 - 1) early = 1
      printf "%d%s\n", t[n - 1] - t[0] - (n - 1) * s * 1000, early ? " (a click came early)" : ""
    }' "$work/$1.log"
}

# rate NAME: clicks per second from the first press to the last.
rate() {
  awk '/^ButtonPress/ { sub(/.*t=/, ""); if (n++ == 0) first = $0; last = $0 }
    END { span = last - first; printf "%.0f\n", (n - 1) * 1000 / (span > 0 ? span : 1) }' "$work/$1.log"
}

# shellcheck source=bench/lib/step-table.sh
source "$(dirname "$0")/lib/step-table.sh"
tapwell_settings() { # ROWS SECONDS CLICKS [STARTMIN]
  step_table "$1" "$1" "$2" "$3" 400 600 300 400
  printf '[FORM]\r\nAutoStart=yes\r\nStartMin=%s\r\nMouseSaver=0\r\nLoop=no\r\nFirstRun=1\r\n' "${4:-1}"
}

run_tapwell() { # NAME ROWS SECONDS CLICKS EXPECTED TIMEOUT [STARTMIN]
  mkdir -p "$work/$1-home"
  tapwell_settings "$2" "$3" "$4" "${7:-1}" >"$work/$1-home/Settings.ini"
  start_target "$1"
  TAPWELL_HOME="$work/$1-home" QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
  local app=$!
  pids+=("$app")
  wait_for_presses "$1" "$5" "$6" || echo "peers: $1: only $(grep -c '^ButtonRelease' "$work/$1.log") of $5 clicks arrived" >&2
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  stop_target
}

run_peer() { # NAME EXPECTED TIMEOUT COMMAND...
  local name=$1 expected=$2 limit=$3
  shift 3
  start_target "$name"
  "$@" >/dev/null 2>&1 || true
  wait_for_presses "$name" "$expected" "$limit" || echo "peers: $name: only $(grep -c '^ButtonRelease' "$work/$name.log") of $expected clicks arrived" >&2
  stop_target
}

cpu_share() { # PID SECONDS: percent of one core
  local pid=$1 t0 t1 w0 w1
  ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
  t0=$(ticks) w0=$(date +%s%N)
  sleep "$2"
  t1=$(ticks) w1=$(date +%s%N)
  awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v w="$((w1 - w0))" 'BEGIN { printf "%.3f\n", 100 * t / hz / (w / 1e9) }'
}

limit=$(awk -v n="$steps" -v s="$wait_s" 'BEGIN { printf "%d", n * s * 2 + 30 }')
arrived() { grep -c '^ButtonRelease' "$work/$1.log" 2>/dev/null || echo 0; }

# --- drift: each tool DRIFT_RUNS (3) times, interleaved; the median lateness counts
drift_runs=${DRIFT_RUNS:-3}
xdotool_args=() xte_args=() floor_args=("$wait_s")
for ((i = 0; i < steps; i++)); do
  floor_args+=("$(x_of "$i")" "$(y_of "$i")")
  xdotool_args+=(mousemove "$(x_of "$i")" "$(y_of "$i")" sleep "$wait_s" click 1)
  xte_args+=("mousemove $(x_of "$i") $(y_of "$i")" "usleep $(awk -v s="$wait_s" 'BEGIN { printf "%d", s * 1e6 }')" "mouseclick 1")
done
for ((r = 1; r <= drift_runs; r++)); do
  run_tapwell "drift-tapwell-$r" "$steps" "$wait_s" 1 "$steps" "$limit" 1
  run_tapwell "drift-shown-$r" "$steps" "$wait_s" 1 "$steps" "$limit" 0
  run_peer "drift-xdotool-$r" "$steps" "$limit" xdotool "${xdotool_args[@]}"
  run_peer "drift-xte-$r" "$steps" "$limit" xte "${xte_args[@]}"
  run_peer "drift-floor-$r" "$steps" "$limit" "$floor" "${floor_args[@]}"
done

# --- burst: each tool BURST_RUNS (3) times, interleaved; the median rate counts
burst_runs=${BURST_RUNS:-3}
burst_xte=("mousemove $(x_of 0) $(y_of 0)")
for ((i = 0; i < clicks; i++)); do burst_xte+=("mouseclick 1"); done
for ((r = 1; r <= burst_runs; r++)); do
  run_tapwell "burst-tapwell-$r" 1 0 "$clicks" "$clicks" 120
  run_peer "burst-xdotool-$r" "$clicks" 120 xdotool mousemove "$(x_of 0)" "$(y_of 0)" click --repeat "$clicks" --delay 0 1
  run_peer "burst-xte-$r" "$clicks" 120 xte "${burst_xte[@]}"
done
# median_lateness TOOL: "MEDIAN (RUN RUN RUN)", and " (a click came early)" if one did in any run
median_lateness() {
  local r all=() early=""
  for ((r = 1; r <= drift_runs; r++)); do
    local l
    l=$(lateness "drift-$1-$r")
    all+=("${l%% *}")
    [[ "$l" == *early* ]] && early=" (a click came early)"
  done
  printf '%s (%s)%s\n' "$(printf '%s\n' "${all[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" "${all[*]}" "$early"
}
# median_rate TOOL / fewest_arrived TOOL: over its runs
median_rate() {
  for ((r = 1; r <= burst_runs; r++)); do rate "burst-$1-$r"; done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
fewest_arrived() {
  for ((r = 1; r <= burst_runs; r++)); do arrived "burst-$1-$r"; done | sort -n | head -n1
}

# --- idle
mkdir -p "$work/idle-home"
printf '%s\r\n' "[StepCount]" "#=2" "[X]" "0=600" "1=800" "[Y]" "0=300" "1=500" "[MIN]" "0=0" "1=0" \
  "[SEC]" "0=1" "1=1" "[#]" "0=1" "1=1" "[L]" "0=0" "1=0" "[FORM]" "Loop=no" "StartMin=0" "MouseSaver=1" \
  >"$work/idle-home/Settings.ini"
TAPWELL_HOME="$work/idle-home" QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
idle_pid=$!
pids+=("$idle_pid")
timeout 20 xdotool search --sync --onlyvisible --classname '^tapwell$' >/dev/null || true
sleep 2
idle_tapwell=$(cpu_share "$idle_pid" "$idle")
kill "$idle_pid" 2>/dev/null || true
idle_actiona="not installed"
if command -v actiona >/dev/null; then
  HOME="$work/actiona-home" actiona >/dev/null 2>&1 &
  actiona_pid=$!
  pids+=("$actiona_pid")
  sleep 8
  idle_actiona="$(cpu_share "$actiona_pid" "$idle") %"
  kill "$actiona_pid" 2>/dev/null || true
fi

# --- report
d_tap=$(median_lateness tapwell) d_shown=$(median_lateness shown) d_xdo=$(median_lateness xdotool) d_xte=$(median_lateness xte)
d_floor=$(median_lateness floor)
b_tap=$(median_rate tapwell) b_xdo=$(median_rate xdotool) b_xte=$(median_rate xte)
echo "Tapwell beside its peers (same work, one Xvfb, the server's times at the target)"
printf '  drift, %d x "wait %s s, click", last click late by (ms), median of %d runs (each run): tapwell minimised %s, tapwell shown %s, xdotool %s, xte %s\n' \
  "$steps" "$wait_s" "$drift_runs" "$d_tap" "$d_shown" "$d_xdo" "$d_xte"
printf '  drift floor of this machine, a bare never-early client (tapwell_stepfloor), same work: %s; tapwell over it: %d ms minimised, %d ms shown\n' \
  "$d_floor" "$((${d_tap%% *} - ${d_floor%% *}))" "$((${d_shown%% *} - ${d_floor%% *}))"
printf '  burst, %d clicks at one place, median of %d runs (clicks/s; fewest arrived): tapwell %s (%s), xdotool %s (%s), xte %s (%s)\n' \
  "$clicks" "$burst_runs" "$b_tap" "$(fewest_arrived tapwell)" "$b_xdo" "$(fewest_arrived xdotool)" "$b_xte" "$(fewest_arrived xte)"
printf '  idle, window open, %d s (%% of one core): tapwell %s, actiona %s; xdotool and xte are not resident\n' \
  "$idle" "$idle_tapwell" "$idle_actiona"
awk -v dt="${d_tap%% *}" -v ds="${d_shown%% *}" -v dx="${d_xdo%% *}" -v de="${d_xte%% *}" -v bt="$b_tap" -v bx="$b_xdo" -v be="$b_xte" \
  'BEGIN {
     bestd = dx < de ? dx : de; bestb = bx > be ? bx : be
     printf "  ratios to the best peer: drift %.2f minimised, %.2f shown (lateness, lower is better; best peer %d ms), burst %.2f (rate, higher is better; best peer %d/s)\n",
       (bestd > 0 ? dt / bestd : 0), (bestd > 0 ? ds / bestd : 0), bestd, (bestb > 0 ? bt / bestb : 0), bestb
   }'
