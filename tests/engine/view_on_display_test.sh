#!/usr/bin/env bash
# A native view (Win32 under Wine, or X11) on an X display: the scene it shows
# matches the headless golden picture, clicks land on the right buttons, and
# with nothing changing it paints no frames and uses no CPU.
#   view_on_display_test.sh OUTPUT_DIR GOLDEN_PNG SCALE [RUNNER] SCENE_VIEW
# RUNNER is scripts/wine-run for the Windows build. At a SCALE other than 1
# the Windows program runs in a Wine prefix of its own whose DPI is
# 96 x SCALE; the X11 one is given the scale. Without a DISPLAY the test
# starts its own Xvfb.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$here/../../scripts/xvfb-session" bash "${BASH_SOURCE[0]}" "$@"
fi
out=$1 golden=$2 scale=$3
shift 3
mkdir -p "$out"

fail() {
  echo "FAIL: $*" >&2
  # Whatever the program said after that, for the diagnosis.
  while IFS= read -r -t 1 line <&"$view_out"; do echo "scene_view: $line" >&2; done
  exit 1
}

if [[ "$1" == *wine-run ]]; then
  dpi=$(awk -v s="$scale" 'BEGIN { printf "%d", 96 * s + 0.5 }')
  if [ "$dpi" != 96 ]; then
    export WINEPREFIX="$out/wineprefix-$dpi"
    if [ ! -f "$WINEPREFIX/.dpi-$dpi" ]; then
      bash "$1" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      # The setting is read from the registry files, which the wineserver
      # writes when it exits.
      wineserver -w 2>/dev/null || /usr/lib/wine/wineserver64 -w 2>/dev/null || true
      touch "$WINEPREFIX/.dpi-$dpi"
    fi
  fi
else
  set -- "$@" --scale "$scale"
fi

coproc VIEW { exec "$@" --window --clicks 2 --bundled-fonts 2>&1; }
view_pid=$VIEW_PID
# Bash forgets the coproc's descriptors as soon as it ends, maybe before its
# last line was read: keep a copy.
exec {view_out}<&"${VIEW[0]}"
trap 'kill "$view_pid" 2>/dev/null || true' EXIT

# Reads the program's next line (Windows consoles end lines with CR).
next_line() {
  local timeout=$1 line
  IFS= read -r -t "$timeout" line <&"$view_out" || return 1
  printf '%s\n' "${line%$'\r'}"
}

# Up to the first frame on screen; a new Wine prefix takes a while to start.
rect=""
while line=$(next_line 90); do
  case $line in
    ready\ *) rect=${line#ready }; break ;;
    frame\ *) ;;
    *) echo "scene_view: $line" ;;
  esac
done
[ -n "$rect" ] || fail "the view never showed a frame"
read -r x y w h <<<"$rect"
echo "view at $x,$y size ${w}x$h"

# The screen itself. The picture may reach the X server a moment after the
# window painted it (Wine flushes its window surfaces when idle), so a few
# tries are allowed.
matched=""
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/screen.png"
  differing=$(compare -metric AE -fuzz 2% "$golden" "$out/screen.png" "$out/screen_diff.png" 2>&1 >/dev/null || true)
  if [ "$differing" = 0 ]; then
    matched=yes
    break
  fi
  sleep 0.3
done
[ -n "$matched" ] || fail "the screen differs from $golden in $differing pixels; see $out/screen.png and $out/screen_diff.png"
echo "screen matches the golden picture"

# Idle: no frame for a second, and (next to) no CPU time. /proc counts in
# clock ticks of 10 ms.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$view_pid/stat"; }
before=$(cpu_ticks)
if line=$(next_line 1); then
  fail "painted while idle: $line"
fi
used=$(( $(cpu_ticks) - before ))
echo "idle for 1 s: no frames, $((used * 10)) ms of CPU"
[ "$used" -le 1 ] || fail "used $((used * 10)) ms of CPU while idle"

# Clicks in the middle of each button (logical 127+254/2, 400+35 and the
# mirror image), in physical pixels.
click() {
  xdotool mousemove "$1" "$2" click 1
  line=$(next_line 10) || fail "no answer to the click at $1,$2"
  [ "$line" = "clicked $3" ] || fail "the click at $1,$2 gave '$line', expected 'clicked $3'"
  echo "$line"
}
click $(( x + w * 237 / 729 )) $(( y + h * 435 / 540 )) start
click $(( x + w * 492 / 729 )) $(( y + h * 435 / 540 )) stop
wait "$view_pid"
trap - EXIT
echo "PASS"
