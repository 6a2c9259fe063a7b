#!/usr/bin/env bash
# Escape to the end of a waiting run, Tapwell.exe under wine (bench/wine-escape.py):
# prints the median and the maximum over ROUNDS presses (10 by default).
#   bench/wine-escape.sh BUILD_FOLDER
# The Windows program is in the mingw preset's folder: $TAPWELL_WIN_BUILD, else
# build-win beside the sources. Without it, or without wine, there is nothing to measure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win_build=${TAPWELL_WIN_BUILD:-$root/build-win}
if [[ ! -f "$win_build/Tapwell.exe" ]]; then
  echo "wine-escape: no Tapwell.exe in $win_build (cmake --preset mingw; cmake --build --preset mingw): skipped"
  exit 0
fi
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "wine-escape: $tool is not installed (scripts/install-deps)" >&2; exit 1; }
done
exec python3 "$root/bench/wine-escape.py" "$win_build" "${ROUNDS:-10}"
