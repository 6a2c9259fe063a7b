#!/usr/bin/env bash
# Makes the pictures of the help page "Waiting for the screen"
# (docs/help/screenwait.html) from the real program. Tapwell runs on an Xvfb
# of its own, with a fresh data folder holding three steps, over a staged
# desktop: a plain ground with one box whose OK button the first step is made
# to wait for. It is driven with xdotool as a user drives it, and each picture
# is cut out of a screenshot of the root window (ImageMagick's import and
# convert). With --windows, the step number's menu of Tapwell.exe is taken
# too, under wine on an Xvfb and a wine prefix of its own.
#
#   docs/help/images/make-pictures.sh [--windows] [build folder] [output folder]
#
# Defaults: build (and build-win for Tapwell.exe) beside docs, and this
# folder. Needs xvfb, xdotool and imagemagick, and wine for --windows. The
# tests do not run it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
windows=0
if [[ ${1:-} == --windows ]]; then
  windows=1
  shift
fi
build=$(realpath "${1:-$top/build}")
out=$(realpath -m "${2:-$here}")
exe=$build/tapwell
mkdir -p "$out"

say() { echo "make-pictures: $*" >&2; }
for tool in Xvfb xdotool import convert display xdpyinfo; do
  command -v "$tool" >/dev/null || { say "$tool is missing"; exit 1; }
done
[[ -x $exe ]] || { say "no program at $exe (build it first)"; exit 1; }

work=$(mktemp -d /tmp/tapwell-pictures-XXXXXX)
xvfb='' tapwell='' wine_env=()
cleanup() {
  if [[ -n $tapwell ]]; then kill "$tapwell" 2>/dev/null || true; wait "$tapwell" 2>/dev/null || true; fi
  if ((${#wine_env[@]})); then
    env "${wine_env[@]}" wineserver -k >/dev/null 2>&1 || true
    env "${wine_env[@]}" wineserver -w >/dev/null 2>&1 || true
  fi
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server of 1280 x 800 on a display number it picks itself.
start_display() {
  local number=$work/display-number
  : >"$number"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s $number ]] && break
    sleep 0.1
  done
  [[ -s $number ]] || { say "Xvfb did not start"; exit 1; }
  DISPLAY=":$(head -n 1 "$number")"
  export DISPLAY
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# The desktop behind the program: the plain ground the other help pictures
# have, or the same with the box of another program ("Report export") whose
# OK button is the picture a step waits for.
plain=$work/plain.png boxed=$work/boxed.png
convert -size 1280x800 'xc:#5a6673' "$plain"
convert -size 1280x800 'xc:#5a6673' \
  -fill '#eef1f4' -stroke '#243447' -draw 'rectangle 430,150 850,330' \
  -stroke none -fill '#2c4a6e' -draw 'rectangle 431,151 849,176' \
  -font DejaVu-Sans -pointsize 13 -fill white -annotate +442+168 'Report export' \
  -fill '#1b2a3a' -annotate +460+225 'The report has been written to report.pdf.' \
  -fill '#d5dde6' -stroke '#5d6d7e' -draw 'roundrectangle 720,280 830,310 4,4' \
  -stroke none -fill '#1b2a3a' -font DejaVu-Sans-Bold -annotate +764+300 'OK' "$boxed"
# The OK button's rectangle as the user drags it (the far corner is left out).
pick_left=716 pick_top=276 pick_right=835 pick_bottom=315
desktop() {
  # display answers 1 after setting the root's picture, which it has set.
  display -window root "$1" >/dev/null 2>&1 || true
}

# "X Y W H" of a window, from xdotool's shell lines.
geometry() {
  local line x='' y='' w='' h=''
  while IFS= read -r line; do
    case $line in
      X=*) x=${line#X=} ;;
      Y=*) y=${line#Y=} ;;
      WIDTH=*) w=${line#WIDTH=} ;;
      HEIGHT=*) h=${line#HEIGHT=} ;;
    esac
  done < <(xdotool getwindowgeometry --shell "$1")
  echo "$x $y $w $h"
}
# The kinds of window looked for, each a test of X Y W H.
main_window() { (($3 == 259)); }
whole_screen() { (($3 == 1280 && $4 == 800)); }
popup_menu() { (($3 != 259 && $3 < 400 && $4 > 60)); }
box() { (($3 > 100)); }
tool_tip() { (($1 > 100 && $4 < 40)); }
# "ID X Y W H" of the first visible window of a class (or, with --name, a
# title) that passes the test named by $3; waits up to ten seconds for one.
find_window() {
  local how=$1 pattern=$2 test=$3 id x y w h
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible "$how" "$pattern" 2>/dev/null); do
      read -r x y w h < <(geometry "$id")
      if "$test" "$x" "$y" "$w" "$h"; then echo "$id $x $y $w $h"; return 0; fi
    done
    sleep 0.1
  done
  say "no window $pattern ($test) appeared"
  return 1
}
# shot NAME X Y W H: that region of the screen, with a margin of 6 pixels,
# as a 256-colour PNG.
shot() {
  local name=$1 x=$(($2 - 6)) y=$(($3 - 6)) w=$(($4 + 12)) h=$(($5 + 12))
  ((x < 0)) && { w=$((w + x)); x=0; }
  ((y < 0)) && { h=$((h + y)); y=0; }
  sleep 0.5
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage -strip -colors 256 "PNG8:$out/$name.png"
  say "$out/$name.png"
}

# Three steps; the first one's own position is not the button's, so that
# where it clicks shows that the picture gave the place. No greeting, no
# minimising on START, no mouse saver (the pointer rests on the window).
write_settings() {
  printf '%s\r\n' \
    '[StepCount]' '#=3' '[Clicks]' 'Total#=0' \
    '[X]' '0=120' '1=530' '2=688' '[Y]' '0=560' '1=301' '2=402' \
    '[MIN]' '0=0' '1=0' '2=0' '[SEC]' '0=2' '1=2.5' '2=10' \
    '[#]' '0=1' '1=1' '2=1' '[L]' '0=0' '1=0' '2=0' \
    '[RLClick]' '0=0' '1=0' '2=0' '[TextSendEnabled]' '0=0' '1=0' '2=0' '[TextType]' '0=0' '1=0' '2=0' \
    '[FORM]' 'FirstRun=1' 'Loop=no' 'ErrorLog=0' 'SmoothPointer=0' 'ShowCount=1' 'StartMin=0' 'MouseSaver=0' \
    >"$1/Settings.ini"
}

# The Linux program: the menu, the picker, the preview and the wait.
linux_pictures() {
  start_display
  desktop "$plain"
  local home=$work/home runtime=$work/runtime
  mkdir -p "$home"
  mkdir -m 700 "$runtime"
  write_settings "$home"
  # A run-time folder of its own: the program's command socket is not that
  # of a Tapwell the user runs.
  env "XDG_RUNTIME_DIR=$runtime" "TAPWELL_HOME=$home" QT_QPA_PLATFORM=xcb "$exe" >"$work/tapwell.log" 2>&1 &
  tapwell=$!
  local id mx my mh px py pw ph
  read -r id mx my _ mh < <(find_window --classname '^tapwell$' main_window) ||
    { cat "$work/tapwell.log" >&2; exit 1; }
  sleep 1
  # The window's places, as the window model has them: the first row's
  # number, START below three rows, the hint line.
  local number_x=$((mx + 24)) number_y=$((my + 156))
  local start_x=$((mx + 62)) start_y=$((my + mh - 24))
  local hint_x=$((mx + 150)) hint_y=$((my + 17))

  # (a) The step number's menu, "Wait for picture..." under the keyboard:
  # Add Note, Wait for colour..., Wait for picture...
  xdotool mousemove "$number_x" "$number_y" click 1
  read -r id px py pw ph < <(find_window --classname '^tapwell$' popup_menu)
  xdotool key Down Down Down
  shot wait-menu "$mx" "$my" $((px + pw - mx > 259 ? px + pw - mx : 259)) $((py + ph - my))

  # (b) The picker over the staged desktop, while the rectangle is dragged.
  desktop "$boxed"
  sleep 0.3
  xdotool key Return
  find_window --classname '^tapwell$' whole_screen >/dev/null
  sleep 0.5
  xdotool mousemove "$pick_left" "$pick_top" mousedown 1
  sleep 0.2
  xdotool mousemove $(((pick_left + pick_right) / 2)) $(((pick_top + pick_bottom) / 2))
  sleep 0.1
  xdotool mousemove "$pick_right" "$pick_bottom"
  # The prompt at the top of the screen, the rectangle and its size.
  shot wait-picker 358 12 564 326

  # (c) The preview, moved clear of the main window (no window manager
  # places it here), then its OK.
  xdotool mouseup 1
  read -r id px py pw ph < <(find_window --name '^Wait for picture$' box)
  xdotool windowmove --sync "$id" 440 400
  read -r px py pw ph < <(geometry "$id")
  shot wait-preview "$px" "$py" "$pw" "$ph"
  xdotool windowfocus --sync "$id" key Return
  for _ in $(seq 100); do
    grep -q '^0=step1-picture.png' "$home/Settings.ini" && break
    sleep 0.1
  done
  grep -q '^0=step1-picture.png' "$home/Settings.ini" || { say "the picture was not stored"; exit 1; }

  # (d) START with the button gone: the first step waits for it, its number
  # red, the hint line (and its tool tip, whole) saying what it waits for.
  desktop "$plain"
  xdotool mousemove "$start_x" "$start_y" click 1
  sleep 3
  xdotool mousemove "$hint_x" "$hint_y"
  sleep 1.5
  read -r id px py pw ph < <(find_window --classname '^tapwell$' tool_tip)
  shot wait-running "$mx" "$my" $((px + pw - mx)) "$mh"

  # The button shows again: the step clicks its centre.
  desktop "$boxed"
  local centre_x=$((pick_left + (pick_right - pick_left) / 2)) centre_y=$((pick_top + (pick_bottom - pick_top) / 2))
  local seen=''
  for _ in $(seq 50); do
    seen=$(xdotool getmouselocation)
    [[ $seen == "x:$centre_x y:$centre_y "* ]] && break
    sleep 0.1
  done
  [[ $seen == "x:$centre_x y:$centre_y "* ]] || say "warning: the step did not click the button ($seen)"
  xdotool key Escape
  sleep 0.5
  kill "$tapwell" 2>/dev/null || true
  wait "$tapwell" 2>/dev/null || true
  tapwell=''
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=''
}

# Tapwell.exe under wine: the same menu as the Windows program draws it.
windows_pictures() {
  local program=$top/build-win/Tapwell.exe
  [[ -f $program ]] || { say "no $program (cmake --preset mingw && cmake --build --preset mingw)"; exit 1; }
  command -v wine >/dev/null || { say "wine is missing"; exit 1; }
  start_display
  desktop "$plain"
  # A portable copy in a folder of its own, with a prefix of its own.
  local folder=$work/windows
  mkdir -p "$folder/prefix"
  cp "$program" "$folder/Tapwell.exe"
  write_settings "$folder"
  wine_env=("DISPLAY=$DISPLAY" "WINEPREFIX=$folder/prefix" WINEDEBUG=-all 'WINEDLLOVERRIDES=mscoree,mshtml=')
  env "${wine_env[@]}" wine wineboot -i >/dev/null 2>&1 || true
  env "${wine_env[@]}" wineserver -w
  (cd "$folder" && exec env "${wine_env[@]}" wine "$folder/Tapwell.exe") >/dev/null 2>&1 &
  tapwell=$!
  local id mx my px py pw ph
  for _ in 1 2 3; do
    read -r id mx my _ _ < <(find_window --classname '^tapwell\.exe$' main_window) && break
  done
  [[ -n ${id:-} ]] || exit 1
  # Start-up has placed the window once the pointer shows in POS.
  sleep 3
  read -r mx my _ _ < <(geometry "$id")
  xdotool mousemove $((mx + 24)) $((my + 156)) click 1
  read -r id px py pw ph < <(find_window --classname '^tapwell\.exe$' popup_menu)
  xdotool key Down Down Down
  shot windows-wait-menu "$mx" "$my" $((px + pw - mx > 259 ? px + pw - mx : 259)) $((py + ph - my))
  xdotool key Escape
}

linux_pictures
if ((windows)); then windows_pictures; fi
