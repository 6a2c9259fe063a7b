#!/usr/bin/env bash
# Wait accuracy and stop latency of the run engine on the real Qt event loop
# and X11 input, on a virtual X server of its own (tapwell_timingbench prints
# the figures and fails when a goal is missed).
#   bench/engine-timing.sh BUILD_FOLDER      (QUICK=1 for a short run)
set -euo pipefail
build=$(cd "${1:?usage: bench/engine-timing.sh BUILD_FOLDER}" && pwd)
bench="$build/tests/e2e/tapwell_timingbench"
# shellcheck source=bench/lib/xvfb-session.sh
source "$(dirname "$0")/lib/xvfb-session.sh" engine-timing "$bench" -- xdotool

args=()
[[ "${QUICK:-0}" == 1 ]] && args+=(--quick)
"$bench" "${args[@]}"
