#!/usr/bin/env bash
# cmake --install lays out the program folder under a prefix (one with a blank and a "$" in
# it), links bin/dwellmark to the program, and adds a desktop menu entry with its icons. The
# entry, started the way a desktop menu starts it (GLib's "gio launch"), runs the installed
# program, which keeps its data files beside itself. Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin install
build_dir=$(dirname "$program_dir")

prefix="$work/my apps \$HOME"
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install failed: $(cat "$work/install.log")"
  exit 1
fi

program="$prefix/lib/dwellmark/dwellmark"
[ -x "$program" ] || fail "no program at $program"
for sound in defaultchime.wav poswindowsound.wav negwindowsound.wav; do
  [ -s "$prefix/lib/dwellmark/Sounds/$sound" ] || fail "no Sounds/$sound beside the program"
done
for script in dwellmark.js dwellmark-action.js; do
  cmp -s "$program_dir/kwin/$script" "$prefix/lib/dwellmark/kwin/$script" ||
    fail "no KWin script kwin/$script beside the program"
done
# The GNOME Shell extension in the form this machine's GNOME loads, where GNOME looks for it.
extension="$prefix/share/gnome-shell/extensions/dwellmark@dwellmark.example.org"
grep -qF '"uuid": "dwellmark@dwellmark.example.org"' "$extension/metadata.json" 2>/dev/null ||
  fail "no GNOME Shell extension (metadata.json) in $extension"
form=45
version=$(gnome-shell --version 2>/dev/null | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
[ -n "$version" ] && [ "$version" -lt 45 ] && form=43
cmp -s "$program_dir/gnome-shell/$form/dwellmark@dwellmark.example.org/extension.js" \
  "$extension/extension.js" || fail "the installed extension is not the GNOME $form form"
# It answers the installed program, not the build's.
[ "$(cat "$extension/trusted-programs" 2>/dev/null)" = "$program" ] ||
  fail "the installed extension trusts $(cat "$extension/trusted-programs" 2>&1), not $program"
[ "$(readlink -f "$prefix/bin/dwellmark")" = "$(readlink -f "$program")" ] ||
  fail "bin/dwellmark does not lead to the program"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/dwellmark.png"
  [ "$(/usr/bin/identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
    fail "icon $icon is not a ${size}x${size} PNG"
done
entry="$prefix/share/applications/dwellmark.desktop"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Dwellmark'; do
  grep -qxF "$line" "$entry" || fail "the menu entry lacks '$line'"
done
# The icon by its theme name, which the installed hicolor icons above answer.
grep -qxF 'Icon=dwellmark' "$entry" || fail "the menu entry's icon is not the theme name: $(grep ^Icon= "$entry")"
desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/validate.log")"

# Started from the menu entry: the installed program runs.
gio launch "$entry" >"$work/launch.log" 2>&1 || fail "gio launch failed: $(cat "$work/launch.log")"
if ! wait_until 150 has_main_window; then
  fail "the menu entry started no Dwellmark window"
  exit 1
fi
win=$(main_window)
pid=$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')
helpers+=("$pid")
[ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$program")" ] ||
  fail "the window belongs to $(readlink -f "/proc/$pid/exe"), not the installed program"

# Closing the window saves; the files land in the installed program folder.
sleep 4
close_window "$win"
wait_until 150 not_running "$pid" || fail "the program did not end when its window was closed"
for file in windows.txt applications.txt dwellmark.ini; do
  [ -f "$prefix/lib/dwellmark/$file" ] || fail "no $file beside the installed program"
done
# An ended program's pid may be another process's by the time the script exits.
not_running "$pid" && helpers=()

desktop_test_finish "install: program folder, link, menu entry and icons under a prefix; started from the menu entry"
