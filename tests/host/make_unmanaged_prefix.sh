#!/usr/bin/env bash
# Makes a private 96 DPI Wine prefix (a copy of another) whose top-level
# windows are not handed to a window manager. The test display runs none, so
# with managed windows Wine waits up to two seconds for one each time a shown
# window is hidden or destroyed; timings of a window's close would measure
# that wait instead of the program.
#   make_unmanaged_prefix.sh <wine-run> <prefix> <prefix to copy>
set -euo pipefail
wine_run=$1 prefix=$2 source=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/make_wine_prefix.sh" "$wine_run" "$prefix" 96 "$source"
if grep -qs '"Managed"="N"' "$prefix/user.reg"; then
  exit 0
fi
export WINEPREFIX=$prefix
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
# The server writes the registry files when it exits.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$wineserver" -w
if ! grep -qs '"Managed"="N"' "$prefix/user.reg"; then
  echo "make_unmanaged_prefix: Managed=N is not in $prefix/user.reg" >&2
  exit 1
fi
