# Sourced by the benchmark scripts: a scratch folder in $work, the list $pids
# shellcheck shell=bash
# of processes that are ended (and the folder removed) on exit, and a virtual
# X server of their own on $DISPLAY ($XVFB_SCREEN, 1024x768x24 unless set).
# First it checks that the built programs
# the script runs exist and that the commands it uses (Xvfb always) are installed.
#   source "$(dirname "$0")/lib/xvfb-session.sh" NAME [BUILT_PROGRAM...] [-- COMMAND...]
#   (NAME prefixes messages)
session_name=${1:-benchmark}
shift || true
session_commands=(Xvfb)
while [[ $# -gt 0 ]]; do
  if [[ "$1" == -- ]]; then
    shift
    session_commands+=("$@")
    break
  fi
  [[ -x "$1" ]] || { echo "$session_name: $1 is missing (a build with the GUI and tests on makes it)" >&2; exit 1; }
  shift
done
for tool in "${session_commands[@]}"; do
  command -v "$tool" >/dev/null || { echo "$session_name: $tool is not installed (scripts/install-deps)" >&2; exit 1; }
done
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || { echo "$session_name: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
export XDG_RUNTIME_DIR=$work
