#!/usr/bin/env bash
# Prepares a private Wine prefix whose display runs at the given DPI.
#   make_dpi_prefix.sh <wine-run> <prefix> <dpi>
# Wine reads LogPixels when the wineserver starts, so the server of that
# prefix is waited for before any test uses it.
set -euo pipefail
wine_run=$1
export WINEPREFIX=$2
dpi=$3
if grep -qs "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$WINEPREFIX/user.reg"; then
  exit 0
fi
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$wineserver" -w
grep -qs "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$WINEPREFIX/user.reg"
