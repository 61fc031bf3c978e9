#!/usr/bin/env bash
# Runs a test command in a network namespace of its own with loopback only
# (the test makes the LAN) and a fresh copy of a Wine prefix, whose
# wineserver therefore starts inside the namespace and is ended there.
#   in_own_namespace.sh <root> <prefix to copy> <own prefix> <command> [args...]
set -euo pipefail
root=$1 source_prefix=$2 prefix=$3
shift 3
rm -rf "$prefix"
cp -a "$source_prefix" "$prefix"
export WINEPREFIX=$prefix
status=0
"$root/scripts/netns-run" --loopback-only bash -c '
  "$@"
  status=$?
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  exit $status' in_own_namespace "$@" || status=$?
[ $status -ne 0 ] || rm -rf "$prefix" || true
exit $status
