#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack, clean for lintian (no error, no
# warning), with a machine-readable copyright and the
# Installed-Size dpkg would compute. Installed with apt-get, it holds the program folder under
# /usr/lib/dwellmark/, the link /usr/bin/dwellmark, a valid menu entry, the icons, valid
# AppStream metainfo and the GNOME Shell extension for every user. /usr/bin/dwellmark, run by an
# unprivileged user (who cannot write the program folder), tracks a window and keeps its files in
# that user's ~/.local/share/dwellmark/. The package is removed again at the end. Needs root, as
# apt-get does; runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin package
build_dir=$(dirname "$program_dir")
user_id=65534  # nobody

if [ "$(id -u)" -ne 0 ]; then
  fail "installing the package needs root"
  exit 1
fi
# The package is the machine's own: a second run of the tests on this machine (another clone)
# waits for the first to remove it, rather than finding it installed.
mkdir -p /run/lock
exec 9>/run/lock/dwellmark-package-test.lock
if ! flock -w 600 9; then
  fail "another run of this test held the machine's package for 10 minutes"
  exit 1
fi
if dpkg-query -W -f='${Status}' dwellmark 2>/dev/null | grep -q "install ok installed"; then
  fail "a dwellmark package is installed already; the test would replace and remove it"
  exit 1
fi
installed=0
remove_package() {
  [ "$installed" = 1 ] && apt-get remove -y -qq --purge dwellmark >>"$work/apt.log" 2>&1
  installed=0
}
trap 'remove_package; desktop_test_cleanup' EXIT

# ---- Build the package ----
if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1; then
  fail "cpack failed: $(cat "$work/cpack.log")"
  exit 1
fi
deb=$(ls "$work"/package/dwellmark_*.deb 2>/dev/null | head -n1)
if [ -z "$deb" ]; then
  fail "cpack made no dwellmark_*.deb: $(cat "$work/cpack.log")"
  exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6multimedia6 libpcre2-16-0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

# ---- Debian's checks ----
if ! lintian --fail-on error,warning --display-level '>=warning' --tag-display-limit 0 \
  "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian: $(cat "$work/lintian.log")"
fi
# What dpkg-gencontrol would write: every file and link in whole KiB, 1 KiB for every other
# entry, the package's root and its DEBIAN folder.
installed_size=$(dpkg-deb -f "$deb" Installed-Size)
expected_size=$(dpkg-deb --fsys-tarfile "$deb" | tar -tvf - |
  awk 'BEGIN { total = 2 }
       $6 == "./" { next }
       $1 ~ /^[-l]/ { size = ($1 ~ /^l/) ? length(substr($0, index($0, " -> ") + 4)) : $3
                      total += int((size + 1023) / 1024); next }
       { total += 1 } END { print total }')
[ "$installed_size" = "$expected_size" ] ||
  fail "Installed-Size is $installed_size KiB, the files take $expected_size KiB"
doc_copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/dwellmark/copyright)
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' <<<"$doc_copyright" ||
  fail "/usr/share/doc/dwellmark/copyright is not machine-readable: $(head -n3 <<<"$doc_copyright")"

# ---- Install it as a user would ----
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
  fail "apt-get install failed: $(cat "$work/apt.log")"
  exit 1
fi
installed=1
# What the package itself put in the program folder: the run may add nothing to it.
packaged=$(ls -A /usr/lib/dwellmark)
[ -x /usr/lib/dwellmark/dwellmark ] || fail "no program in /usr/lib/dwellmark"
for sound in defaultchime.wav poswindowsound.wav negwindowsound.wav; do
  [ -s "/usr/lib/dwellmark/Sounds/$sound" ] || fail "no Sounds/$sound beside the program"
done
[ "$(readlink -f /usr/bin/dwellmark)" = /usr/lib/dwellmark/dwellmark ] ||
  fail "/usr/bin/dwellmark leads to $(readlink -f /usr/bin/dwellmark)"
for size in 16 32 48 64 128 256; do
  [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/dwellmark.png" ] || fail "no ${size}px icon"
done
entry=/usr/share/applications/dwellmark.desktop
grep -qxF 'Exec="/usr/lib/dwellmark/dwellmark"' "$entry" || fail "menu entry: $(grep ^Exec= "$entry")"
desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/validate.log")"
# The extension for every user, in the form the GNOME Shell of this Debian release loads.
extension=/usr/share/gnome-shell/extensions/dwellmark@dwellmark.example.org
shell_major=$(apt-cache policy gnome-shell | sed -nE 's/^ *Candidate: ([0-9]+)\..*/\1/p')
[ -s "$extension/extension.js" ] || fail "no GNOME Shell extension in $extension"
grep -q "\"$shell_major\"" "$extension/metadata.json" 2>/dev/null ||
  fail "the extension is not for GNOME $shell_major: $(cat "$extension/metadata.json" 2>/dev/null)"
metainfo=/usr/share/metainfo/org.example.dwellmark.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"

# ---- An unprivileged user runs /usr/bin/dwellmark ----
chmod 711 "$work"
home="$work/home"
mkdir -m 700 -p "$home/runtime"
chown -R "$user_id:$user_id" "$home"
setpriv --reuid="$user_id" --regid="$user_id" --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" \
  dbus-run-session -- /usr/bin/dwellmark >"$work/dwellmark.log" 2>&1 9>&- &
helpers+=($!)
if ! wait_until 150 has_main_window; then
  fail "/usr/bin/dwellmark showed no window: $(cat "$work/dwellmark.log")"
  exit 1
fi
win=$(main_window)
pid=$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')
helpers+=("$pid")
[ "$(stat -c %u "/proc/$pid")" = "$user_id" ] || fail "the program does not run as the unprivileged user"

open_xterm "packaged tracker target"
wait_until 100 has_window_titled "packaged tracker target" || fail "no window to track"
xdotool windowactivate --sync "$(window_titled "packaged tracker target")" 2>/dev/null
sleep 5  # at least one tick with the target in front
close_window "$win"
wait_until 150 not_running "$pid" || fail "the program did not end when its window was closed"

data="$home/.local/share/dwellmark"
for file in windows.txt applications.txt windowpoints.txt temppointwindows.txt dwellmark.ini; do
  [ -f "$data/$file" ] || fail "no $file in $data"
done
grep -q "packaged tracker target" "$data/windows.txt" 2>/dev/null ||
  fail "the tracked window is not in the history: $(cat "$data/windows.txt" 2>/dev/null)"
[ "$(stat -c %u "$data/windows.txt" 2>/dev/null)" = "$user_id" ] || fail "the history is not the user's"
extra=$(comm -13 <(printf '%s\n' "$packaged") <(ls -A /usr/lib/dwellmark))
[ -z "$extra" ] || fail "files appeared in the program folder: $extra"
# An ended program's pid may be another process's by the time the script exits.
if not_running "$pid"; then
  others=()
  for helper in "${helpers[@]}"; do [ "$helper" != "$pid" ] && others+=("$helper"); done
  helpers=("${others[@]}")
fi

# ---- Removed again ----
remove_package
dpkg-query -W -f='${Status}' dwellmark 2>/dev/null | grep -q "install ok installed" &&
  fail "the package is still installed"
[ -e /usr/bin/dwellmark ] && fail "/usr/bin/dwellmark is still there after removal"

desktop_test_finish "package: built, installed with apt-get, run by an unprivileged user, removed"
