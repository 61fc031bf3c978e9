#!/usr/bin/env bash
# The installer's tables as msitools reads them: every file of the program
# folder, the Start-menu shortcut with the icon, the Run value chosen by
# AUTOSTART (default 1, an upgrade keeps the saved choice), the upgrade
# rules for the project's version, the running program closed before the
# files are checked and the installed one started at the end unless LAUNCH=0
# or an uninstall, the Chinese texts in a code page Windows Installer reads,
# and no elevation asked for.
#   msi_tables_test.sh <installer.msi> <program folder> <version> <product name>
set -uo pipefail
msi=$1 folder=$2 version=$3 product=$4
failures=0

# row <table> <expected line>: the table holds exactly this row (tab-separated).
row() {
  local table=$1 expected=$2
  if ! msiinfo export "$msi" "$table" | tr -d '\r' | grep -qxF -- "$expected"; then
    echo "FAIL: $table has no row: $expected" >&2
    msiinfo export "$msi" "$table" | tr -d '\r' | tail -n +4 | sed 's/^/  /' >&2
    failures=$((failures + 1))
  fi
}
# column <table> <field number>: that column of every row, sorted.
column() {
  msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4 | cut -f"$2" | LC_ALL=C sort
}
same() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    echo "FAIL: $what" >&2
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /' >&2
    failures=$((failures + 1))
  fi
}

[ -f "$msi" ] || { echo "FAIL: no installer $msi" >&2; exit 1; }
t=$'\t'
row Property "ProductName${t}${product}"
row Property "ProductVersion${t}${version}"
row Property "Manufacturer${t}korvel_ai_hid_plugin"
row CustomAction "DefaultAutostart${t}2099${t}AUTOSTART${t}1${t}"
row CustomAction "UseSavedAutostart${t}2099${t}AUTOSTART${t}[SAVED_AUTOSTART]${t}"
row RegLocator "SavedAutostart${t}1${t}Software\\korvel_ai_hid_plugin\\Installer${t}AutoStart${t}2"
row Property "ARPPRODUCTICON${t}AppIcon.ico"
row Property "UpgradeCode${t}{24DB9D4B-2B12-45C8-9F28-ED57D9170303}"
row Directory "INSTALLDIR${t}UserProgramsFolder${t}korvel_ai_hid_plugin"
row Directory "UserProgramsFolder${t}LocalAppDataFolder${t}Programs"
row Shortcut "AppShortcut${t}ProgramMenuFolder${t}${product}${t}StartMenuShortcut${t}[INSTALLDIR]korvel_ai_hid_plugin.exe${t}${t}${product}${t}${t}AppIcon.ico${t}0${t}${t}INSTALLDIR${t}${t}${t}${t}"
row Registry "$(printf 'regBAAC62FF9F8DA3550E7982E711DAD4B5\t1\tSoftware\\Microsoft\\Windows\\CurrentVersion\\Run\tkorvel_ai_hid_plugin\t"[INSTALLDIR]korvel_ai_hid_plugin.exe"\tAutoStartAtLogin')" 
same "the Run value's component is installed only with AUTOSTART=1" 'AUTOSTART = "1"' \
  "$(msiinfo export "$msi" Component | tr -d '\r' | awk -F'\t' '$1 == "AutoStartAtLogin" { print $5 }')"
row Upgrade "{24DB9D4B-2B12-45C8-9F28-ED57D9170303}${t}${t}${version}${t}${t}513${t}${t}WIX_UPGRADE_DETECTED"
row Upgrade "{24DB9D4B-2B12-45C8-9F28-ED57D9170303}${t}${version}${t}${t}${t}2${t}${t}WIX_DOWNGRADE_DETECTED"
row InstallExecuteSequence "RemoveExistingProducts${t}${t}1401"
# Immediate, its result ignored (1 + 64), from the Binary table; after the
# launch conditions (100: a refused downgrade closes nothing), before InstallValidate (1400).
row CustomAction "CloseRunningCopy${t}65${t}CloseRunningCopyDll${t}CloseRunningCopy${t}"
row InstallExecuteSequence "CloseRunningCopy${t}${t}1399"
# The custom action's DLL is a PE file that exports the entry the row names.
dll=$(mktemp)
msiinfo extract "$msi" Binary.CloseRunningCopyDll >"$dll"
grep -qE '\] CloseRunningCopy$' <<<"$(x86_64-w64-mingw32-objdump -p "$dll")" ||
  { echo "FAIL: Binary.CloseRunningCopyDll exports no CloseRunningCopy" >&2; failures=$((failures + 1)); }
rm -f "$dll"
# The program in its folder, not waited for (34 + 64 + 128), after
# InstallFinalize, unless LAUNCH=0 or the product is being removed.
row Property "LAUNCH${t}1"
row CustomAction "LaunchProgram${t}226${t}INSTALLDIR${t}\"[INSTALLDIR]korvel_ai_hid_plugin.exe\"${t}"
row InstallExecuteSequence "LaunchProgram${t}LAUNCH = \"1\" AND NOT (REMOVE ~= \"ALL\")${t}6601"
same "code page" 936 "$(msiinfo export "$msi" _ForceCodepage | tr -d '\r\0' | awk -F'\t' '$2 == "_ForceCodepage" { print $1 }')"

# Every file of the program folder, by name, once each.
same "files of the program folder" "$(cd "$folder" && find . -type f -printf '%f\n' | LC_ALL=C sort)" "$(column File 3)"
# The icon is in the installer.
msiinfo streams "$msi" | grep -qx 'Icon.AppIcon.ico' || { echo "FAIL: no icon stream" >&2; failures=$((failures + 1)); }
# Word count bit 8: no elevation needed.
word_count=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
(( word_count & 8 )) || { echo "FAIL: word count $word_count asks for elevation" >&2; failures=$((failures + 1)); }

if ((failures)); then
  echo "$failures check(s) of $msi failed" >&2
  exit 1
fi
echo "the installer's tables are as expected"
