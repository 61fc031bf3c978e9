#!/usr/bin/env bash
# Runs the Windows layout typing test under Wine once per X keyboard layout,
# on a private Xvfb display whose keymap is set before Wine starts (Wine
# reads the layout when it starts), each run in a network namespace of its
# own with a private WINEPREFIX, so that its wineserver starts there too.
#   type_on_x_layouts.sh <repository> <test program> <wineprefix>
set -uo pipefail
export root=$1 program=$2 WINEPREFIX=$3
run_layouts() {
  local failed=0
  for layout in us fr de cz be; do
    echo "== X keymap: $layout"
    setxkbmap -display "$DISPLAY" -layout "$layout" || { failed=1; continue; }
    X_LAYOUT="$layout" "$root/scripts/netns-run" "$root/scripts/wine-run" "$program" --gtest_color=no || failed=1
    # The next layout needs a new wineserver, which reads the keymap anew.
    wineserver -k 2>/dev/null || /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  done
  return $failed
}
export -f run_layouts
exec "$root/scripts/xvfb-session" bash -c run_layouts
