#!/usr/bin/env bash
# Start-up and memory of Tapwell.exe under wine beside the Linux program's
# (bench/wine-start.py). Builds the Windows program first when it is missing.
#   bench/wine-start.sh BUILD_FOLDER      (RUNS=5 by default)
set -euo pipefail
build=$(cd "${1:?usage: bench/wine-start.sh BUILD_FOLDER}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$root/build-win/Tapwell.exe"
if [[ ! -f "$exe" ]]; then
  (cd "$root" && cmake --preset mingw >/dev/null && cmake --build --preset mingw -j 2 --target tapwell_win32_exe >/dev/null)
fi
[[ -x "$build/tapwell" ]] || { echo "wine-start: $build/tapwell is missing" >&2; exit 1; }
exec python3 "$root/bench/wine-start.py" --exe "$exe" --linux "$build/tapwell" --runs "${RUNS:-5}"
