#!/usr/bin/env bash
# Runs a command on a private Xvfb display of the given size: at high DPI the
# host's window is larger than the shared 1920 x 1080 test display, and the
# system would cut a new window down to the screen (its maximum tracking
# size) before the test could see what the host asked for.
#   on_private_display.sh <width>x<height> <command...>
set -euo pipefail
size=$1
shift
exec "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-session" --screen "$size" "$@"
