#!/usr/bin/env bash
# Runs follows_network_wine.py in a network namespace of its own with
# loopback only (the test makes the LAN) and a fresh copy of a Wine prefix,
# whose wineserver therefore starts inside the namespace and is ended there.
#   follows_network_wine.sh <root> <prefix to copy> <own prefix> <relay_console.exe>
set -euo pipefail
root=$1 source_prefix=$2 prefix=$3 console=$4
rm -rf "$prefix"
cp -a "$source_prefix" "$prefix"
export WINEPREFIX=$prefix
status=0
"$root/scripts/netns-run" --loopback-only bash -c '
  python3 "$0" "$@"
  status=$?
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  exit $status' "$root/tests/app/relay/follows_network_wine.py" "$root" "$console" || status=$?
[ $status -ne 0 ] || rm -rf "$prefix" || true
exit $status
