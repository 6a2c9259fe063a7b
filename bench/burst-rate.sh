#!/usr/bin/env bash
# Click rate of a burst through the real program: tapwell on a virtual X
# server of its own runs a stored one-step table that clicks CLICKS times
# (10000 by default) at one place, started by AutoStart; the target window
# (tapwell_target --times) logs each click with the server's time. Prints the
# clicks per second between the first and the last press, and fails unless
# every click arrived.
#   bench/burst-rate.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: bench/burst-rate.sh BUILD_FOLDER}" && pwd)
clicks=${CLICKS:-10000}
program="$build/tapwell"
target="$build/tests/helpers/tapwell_target"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" burst-rate "$program" "$target" -- xdotool

mkdir "$work/home"
printf '%s\r\n' "[StepCount]" "#=1" "[X]" "0=700" "[Y]" "0=500" "[MIN]" "0=0" "[SEC]" "0=0" \
  "[#]" "0=$clicks" "[L]" "0=0" "[FORM]" "AutoStart=yes" "StartMin=1" "MouseSaver=0" "Loop=no" \
  "FirstRun=1" >"$work/home/Settings.ini"
"$target" --times "$work/target.log" >"$work/target.out" &
pids+=("$!")
for _ in $(seq 200); do grep -q ready "$work/target.out" 2>/dev/null && break; sleep 0.05; done
TAPWELL_HOME="$work/home" QT_QPA_PLATFORM=xcb "$program" 2>"$work/stderr" &
pids+=("$!")
waited=0
while (($(grep -c '^ButtonRelease' "$work/target.log" 2>/dev/null || true) < clicks)); do
  sleep 0.1
  waited=$((waited + 1))
  ((waited < 600)) || { echo "burst-rate: $(grep -c '^ButtonRelease' "$work/target.log") of $clicks clicks arrived" >&2; exit 1; }
done
awk -v n="$clicks" '/^ButtonPress/ { sub(/.*t=/, ""); if (!first) first = $0; last = $0 }
  END {
    span = last - first
    printf "Burst through the real program: %d clicks in one step, %d ms from the first press to the last\n", n, span
    printf "  %.0f clicks per second; every click arrived\n", (n - 1) * 1000 / (span > 0 ? span : 1)
  }' "$work/target.log"
