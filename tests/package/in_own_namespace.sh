#!/usr/bin/env bash
# Runs a Windows test program in a network namespace of its own (loopback
# only) with a fresh copy of a Wine prefix, whose wineserver therefore starts
# inside the namespace and is ended there when the program has finished.
#   in_own_namespace.sh <prefix to copy> <own prefix> <program.exe> [args...]
set -euo pipefail
source_prefix=$1 prefix=$2
shift 2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$prefix"
cp -a "$source_prefix" "$prefix"
export WINEPREFIX=$prefix
status=0
"$root/scripts/netns-run" bash -c '
  "$0" "$@"
  status=$?
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  exit $status' "$root/scripts/wine-run" "$@" || status=$?
# The copy is kept after a failure, for a look at what the program left.
[ $status -ne 0 ] || rm -rf "$prefix" || true
exit $status
