#!/usr/bin/env bash
# The packages a shop installs, made from this build: their file lists, the desktop entries and the
# AppStream metadata validated, then the till installed with dpkg, started in self-test from the
# installed path and removed. Where dpkg cannot install (not root, or a real installation of the till
# is on this machine and must not be touched), the package is unpacked and run from there instead.
set -euo pipefail
build=$1
# The installed paths are the CMake defaults' under /usr.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
till=$(ls "$work"/out/tovira_*_amd64.deb 2>/dev/null) || fail "no tovira_<version>_amd64.deb"
training=$(ls "$work"/out/tovira-training_*_amd64.deb 2>/dev/null) || fail "no tovira-training_<version>_amd64.deb"

expect_files() { # package, then the paths it must hold
  local package=$1; shift
  local listed
  listed=$(dpkg-deb -c "$package" | awk '{print $6}' | sed 's#^\./#/#')
  for path in "$@"; do
    grep -qx "$path" <<<"$listed" || fail "$(basename "$package") lacks $path"
  done
  # Nothing the cashier's account could write to for everyone: no device rule, no world-writable file.
  ! grep -q '^/lib/udev\|^/etc/udev' <<<"$listed" || fail "$(basename "$package") installs a device rule"
  ! dpkg-deb -c "$package" | awk '{print $1}' | grep -q '^.\{8\}w' || fail "$(basename "$package") has a world-writable file"
}
expect_files "$till" /usr/bin/tovira /usr/bin/tovira-call /usr/share/applications/tovira.desktop \
  /usr/share/icons/hicolor/scalable/apps/tovira.svg /usr/share/metainfo/ua.tovira.till.metainfo.xml \
  /usr/share/doc/tovira/README.Debian /usr/share/tovira/fonts/Nunito_700Bold.ttf \
  /usr/bin/tovira-kiosk /usr/share/tovira/autostart/tovira-kiosk.desktop
expect_files "$training" /usr/bin/tovira-backoffice /usr/bin/tovira-printer /usr/bin/tovira-posterminal \
  /usr/bin/tovira-acquiring-host /usr/bin/tovira-training /usr/share/applications/tovira-training.desktop \
  /usr/share/tovira-training/training.ini /usr/lib/systemd/user/tovira-training.target \
  /usr/lib/systemd/user/tovira-training-backoffice.service
dpkg-deb -c "$training" | grep -q ' ./usr/bin/tovira$' && fail "tovira-training carries the till itself"

# shlibdeps found the libraries; the QML modules are named by hand.
depends=$(dpkg-deb -f "$till" Depends)
for needed in libqt6core6 libqt6quick6 qml6-module-qtquick-controls; do
  grep -q "$needed" <<<"$depends" || fail "tovira does not depend on $needed: $depends"
done
grep -q 'tovira (= ' <<<"$(dpkg-deb -f "$training" Depends)" || fail "tovira-training does not depend on its tovira"

mkdir -p "$work/tree" "$work/training"
dpkg-deb -x "$till" "$work/tree"
dpkg-deb -x "$training" "$work/training"
desktop-file-validate "$work/training/usr/share/applications/tovira-training.desktop" || fail "tovira-training.desktop"
for entry in applications/tovira.desktop tovira/autostart/tovira-kiosk.desktop; do
  desktop-file-validate "$work/tree/usr/share/$entry" || fail "$entry"
done
appstreamcli validate --no-net --pedantic "$work/tree/usr/share/metainfo/ua.tovira.till.metainfo.xml" >"$work/as.log" 2>&1 ||
  appstreamcli validate --no-net "$work/tree/usr/share/metainfo/ua.tovira.till.metainfo.xml" ||
  { cat "$work/as.log"; fail "AppStream metadata"; }

# The self-test keeps to a home of its own.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' tovira 2>/dev/null | grep -q "install ok installed"; then
  dpkg -i "$till" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; dpkg -r tovira >/dev/null 2>&1 || true; fail "dpkg -i"; }
  status=0
  /usr/bin/tovira --self-test 2>&1 | tee "$work/self-test.log" || status=$?
  grep -q "Nunito is not installed" "$work/self-test.log" && status=1
  dpkg -r tovira >/dev/null || fail "dpkg -r"
  [ ! -e /usr/bin/tovira ] || fail "dpkg -r left /usr/bin/tovira"
  [ $status -eq 0 ] || fail "the installed tovira --self-test ended with $status"
  echo "installed, self-tested and removed $(basename "$till")"
else
  "$work/tree/usr/bin/tovira" --self-test || fail "the unpacked tovira --self-test"
  echo "unpacked and self-tested $(basename "$till") (dpkg left alone: not root, or tovira is installed)"
fi
