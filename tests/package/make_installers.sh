#!/usr/bin/env bash
# Lays out the package with its installer into <folder> (scripts/package) and
# adds newer.msi: the same files as version <newer version>.
#   make_installers.sh <folder> <newer version>
set -euo pipefail
folder=$1 newer=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$folder"
PACKAGE_OUTPUT=$folder bash "$root/scripts/package" --no-build
bash "$root/packaging/windows/make-msi" "$folder/package/korvel_ai_hid_plugin" "$newer" \
  "$root/host/windows/resources/app_icon.ico" "$root/build/windows/installer/close_running_copy.dll" "$folder/newer.msi"
