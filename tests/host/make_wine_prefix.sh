#!/usr/bin/env bash
# Makes a private Wine prefix whose display runs at the given DPI. Given a
# prefix to start from, it copies that one: a copy takes seconds, the first
# start of a new prefix tens of seconds.
#   make_wine_prefix.sh <wine-run> <prefix> <dpi> [<prefix to copy>]
set -euo pipefail
wine_run=$1 prefix=$2 dpi=$3 source=${4:-}
setting="\"LogPixels\"=dword:$(printf '%08x' "$dpi")"
if grep -qs "$setting" "$prefix/user.reg"; then
  exit 0
fi
if [ -n "$source" ] && [ ! -f "$prefix/system.reg" ]; then
  rm -rf "$prefix" "$prefix.partial"
  cp -a "$source" "$prefix.partial"
  mv "$prefix.partial" "$prefix"
fi
export WINEPREFIX=$prefix
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
# Wine reads LogPixels when its server starts, and the server writes the
# registry files when it exits: wait for that before any test runs.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$wineserver" -w
if ! grep -qs "$setting" "$prefix/user.reg"; then
  echo "make_wine_prefix: LogPixels $dpi is not in $prefix/user.reg" >&2
  exit 1
fi
