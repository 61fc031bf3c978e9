#!/usr/bin/env bash
# The Linux package made from this build (packaging/linux/make-deb): its
# control fields, every file the program needs with the libraries of the
# build found inside the package, the menu and autostart entries and the
# icon. Run as root where apt is, it is also installed with apt, the host is
# started with the menu entry's command line in a network namespace of its
# own until it answers on the relay's port and ends by SIGTERM with 0, and
# the package is removed with apt, leaving none of its files behind.
#   deb_test.sh <repo root> <bin folder> <version> <work folder>
set -uo pipefail
root=$1 bin=$2 version=$3 work=$4
package=korvel-ai-hid-plugin
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
deb=$work/$package.deb
bash "$root/packaging/linux/make-deb" "$bin" "$version" "$root/host/windows/resources/app_icon.ico" "$deb" ||
  { echo "FAIL: make-deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
for dependency in libc6 libx11-6 libstdc++6; do
  field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$dependency" ||
    fail "Depends lacks $dependency: $(field Depends)"
done

opt=/opt/korvel_ai_hid_plugin
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 $7 $8 }' | sed 's|^\./|/|')
for path in $opt/korvel_ai_hid_plugin $opt/libplovren_engine.so $opt/data/app.so \
  "/usr/bin/korvel_ai_hid_plugin->$opt/korvel_ai_hid_plugin" \
  /usr/share/applications/korvel_ai_hid_plugin.desktop /etc/xdg/autostart/korvel_ai_hid_plugin.desktop \
  /usr/share/icons/hicolor/128x128/apps/korvel_ai_hid_plugin.png; do
  grep -qxF -- "$path" <<<"$contents" || fail "the package has no $path"
done
# Every asset of the build (fonts, pictures), none left out.
while read -r asset; do
  grep -qxF -- "$opt/data/plovren_assets/$asset" <<<"$contents" || fail "the package lacks the asset $asset"
done < <(cd "$bin/data/plovren_assets" && find . -type f | sed 's|^\./||')

tree=$work/tree
dpkg-deb -x "$deb" "$tree"
# Found in the package, not in the build folder or missing.
for elf in "$tree$opt/korvel_ai_hid_plugin" "$tree$opt/data/app.so"; do
  resolved=$(ldd "$elf")
  grep -q "not found" <<<"$resolved" && fail "$elf: a library is missing: $resolved"
  grep -qF "$bin" <<<"$resolved" && fail "$elf loads a library from the build folder: $resolved"
  grep -qF "libplovren_engine.so => $tree$opt/" <<<"$resolved" || fail "$elf does not load the package's engine"
done
for entry in usr/share/applications etc/xdg/autostart; do
  desktop=$tree/$entry/korvel_ai_hid_plugin.desktop
  for line in "Type=Application" "Name=岚石AI助手" "Exec=/usr/bin/korvel_ai_hid_plugin" "Icon=korvel_ai_hid_plugin" \
    "StartupWMClass=korvel_ai_hid_plugin"; do
    grep -qxF -- "$line" "$desktop" || fail "$entry/korvel_ai_hid_plugin.desktop has no line $line"
  done
done
png=$tree/usr/share/icons/hicolor/128x128/apps/korvel_ai_hid_plugin.png
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "0 0 0 128 0 0 0 128" ] ||
  fail "the icon is not 128 x 128"

if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
  echo "not root or no apt: the package is checked, not installed"
else
  apt_get() { apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; return 1; }; }
  installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; }
  # Whatever happens, the machine is left without the package.
  trap 'installed && apt-get -y -q remove "$package" >/dev/null 2>&1' EXIT
  installed && { apt_get remove "$package" || fail "the package was installed before and cannot be removed"; }
  if apt_get install "$deb"; then
    files=$(dpkg -L "$package")
    command=$(sed -n 's/^Exec=//p' /usr/share/applications/korvel_ai_hid_plugin.desktop)
    # The menu's command line in a namespace of its own (the host looks up
    # the PC's address): answered on the namespace's LAN address
    # ($PLOVREN_NETNS_LAN, see scripts/netns-run), port 22222, within a minute.
    "$root/scripts/netns-run" bash -c '
      $0 &
      pid=$!
      python3 - <<"PY"
import os, socket, sys, time
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    try:
        with socket.create_connection((os.environ["PLOVREN_NETNS_LAN"], 22222), timeout=5) as s:
            s.sendall(b"{\"type\":\"HEARTBEAT\"}")
            s.settimeout(10)
            answer = s.recv(256)
            print("answer:", answer.decode())
            sys.exit(0 if answer == b"{\"code\":0,\"data\":\"OK\"}" else 1)
    except OSError:
        time.sleep(0.1)  # nothing listens yet: the next attempt of the poll
print("no answer within 60 s")
sys.exit(1)
PY
      answered=$?
      kill -TERM $pid
      wait $pid
      code=$?
      echo "the installed host ended with $code"
      [ $answered = 0 ] && [ $code = 0 ]' "$command" || fail "the installed host did not serve or end cleanly"
    apt_get remove "$package" || fail "apt remove failed"
    installed && fail "the package is still installed"
    while read -r path; do
      [ -d "$path" ] && [ ! -L "$path" ] && continue  # shared folders (/usr/bin) stay
      [ -e "$path" ] || [ -L "$path" ] && fail "left after removal: $path"
    done <<<"$files"
    [ -e $opt ] && fail "left after removal: $opt"
  else
    fail "apt install ./$package.deb failed"
  fi
fi

if ((failures)); then
  echo "$failures check(s) of the Linux package failed" >&2
  exit 1
fi
echo "the Linux package is as expected ($(du -k "$deb" | cut -f1) KiB)"
