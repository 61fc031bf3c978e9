#!/usr/bin/env bash
# Runs a command on a private Xvfb display of the given size: at high DPI the
# host's window is larger than the shared 1920 x 1080 test display, and the
# system would cut a new window down to the screen (its maximum tracking
# size) before the test could see what the host asked for.
#   on_private_display.sh <width>x<height> <command...>
set -euo pipefail
size=$1
shift
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp -noreset 5>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
display_number=""
read -r -t 20 display_number <"$fifo" || true
rm -f "$fifo"
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "$display_number" ]; then
  echo "on_private_display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display_number"
"$@"
