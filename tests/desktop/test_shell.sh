#!/usr/bin/env bash
# The desktop shell of the real program on X11 (openbox, trayer): Ctrl+Alt+F brings the window
# back from the tray while another window has the focus, with the find box ready; a typed piece
# of a recorded title brings that xterm to the front, also when it is iconic; minimizing hides
# the program in the tray and a click on the tray icon brings it back; always on top is on
# again after every restore. Runs inside with-desktop-session.
set -u
program_dir="${DWELLMARK_PROGRAM_DIR:?}"
work=$(mktemp -d /tmp/dwellmark-shell.XXXXXX)
helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${helpers[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
iconic() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_HIDDEN'; }
above() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_ABOVE'; }

# ---- A window to find, and the program, which records it ---------------------------------------
target_title="Quarterly figures 7Q3"
xterm -T "$target_title" -e sleep 600 &
helpers+=($!)
target_window() { xdotool search --name "^$target_title\$" 2>/dev/null | head -n1; }
has_target() { [ -n "$(target_window)" ]; }
wait_until 100 has_target || { echo "test_shell: the xterm did not appear" >&2; exit 1; }
target=$(target_window)
# A second window that holds the focus before each search, so that only an activation of the
# found window can put that one in front when the program goes to the tray.
decoy_title="Unrelated decoy window"
xterm -T "$decoy_title" -e sleep 600 &
helpers+=($!)
decoy_window() { xdotool search --name "^$decoy_title\$" 2>/dev/null | head -n1; }
has_decoy() { [ -n "$(decoy_window)" ]; }
wait_until 100 has_decoy || { echo "test_shell: the decoy xterm did not appear" >&2; exit 1; }
decoy=$(decoy_window)

folder="$work/program"
mkdir -p "$folder"
cp "$program_dir/dwellmark" "$folder/dwellmark"
printf '[MainSettings]\r\nMinimizeToTray=1\r\nAlwaysOnTop=1\r\n' >"$folder/dwellmark.ini"
XDG_CONFIG_HOME="$work/config" "$folder/dwellmark" >"$work/dwellmark.log" 2>&1 &
pid=$!
helpers+=("$pid")
main_window() {
  local id
  id=$(wmctrl -l | awk '{ t = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", t); if (t == "Dwellmark") print $1 }' | head -n1)
  [ -n "$id" ] && printf '%d\n' "$id"
}
has_main_window() { [ -n "$(main_window)" ]; }
if ! wait_until 150 has_main_window; then
  echo "test_shell: no window titled Dwellmark appeared: $(cat "$work/dwellmark.log")" >&2
  exit 1
fi
win=$(main_window)
wait_until 50 above "$win" || fail "always on top from the settings is not on the window"

# Two ticks with the xterm in front put it into the Windows view.
xdotool windowactivate --sync "$target" 2>/dev/null
sleep 7

# ---- Minimize hides in the tray --------------------------------------------------------------
xdotool windowminimize "$win"
wait_until 50 unmapped "$win" || fail "minimizing did not hide the window in the tray"
wmctrl -l | grep -q ' Dwellmark$' && fail "the hidden window is still listed as a client"

# ---- The hotkey, pressed over another window, brings the program back with the find box ----
xdotool windowactivate --sync "$decoy" 2>/dev/null
xdotool key ctrl+alt+f
wait_until 50 active_is "$win" || fail "Ctrl+Alt+F did not bring the program to the front"
wait_until 20 above "$win" || fail "always on top was not on again after the hotkey's restore"

# ---- Find and activate: the recorded xterm comes to the front; the program goes to the tray ---
sleep 0.3
xdotool type --delay 20 "figures 7q"
xdotool key Return
wait_until 50 active_is "$target" || fail "the typed title did not bring the xterm to the front"
wait_until 50 unmapped "$win" || fail "the program did not go to the tray after a find"

# The same for an iconic xterm: it is restored.
xdotool windowminimize "$target"
wait_until 50 iconic "$target" || fail "the xterm did not become iconic"
xdotool windowactivate --sync "$decoy" 2>/dev/null
xdotool key ctrl+alt+f
wait_until 50 active_is "$win" || fail "Ctrl+Alt+F did not bring the program back a second time"
sleep 0.3
xdotool type --delay 20 "quarterly"
xdotool key Return
wait_until 50 viewable "$target" || fail "the iconic xterm was not restored"
wait_until 50 active_is "$target" || fail "the restored xterm is not the active window"

# ---- A click on the tray icon restores the window -------------------------------------------
trayer_windows=$(xdotool search --class trayer 2>/dev/null)
parent_of() { xwininfo -children -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4 }'; }
tray_icon() {
  local w ancestor
  for w in $(xdotool search --pid "$pid" 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    viewable "$w" || continue
    ancestor=$(parent_of "$w")
    for _ in 1 2 3 4 5 6 7 8; do
      [ -n "$ancestor" ] && [ "$((ancestor))" != 0 ] || break
      for t in $trayer_windows; do
        [ "$((ancestor))" = "$t" ] && echo "$w" && return 0
      done
      ancestor=$(parent_of "$ancestor")
    done
  done
  return 1
}
has_tray_icon() { [ -n "$(tray_icon)" ]; }
if ! wait_until 50 has_tray_icon; then
  fail "no tray icon of the program is docked"
else
  icon=$(tray_icon)
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))" click 1
  wait_until 50 viewable "$win" || fail "a click on the tray icon did not restore the window"
  wait_until 20 above "$win" || fail "always on top was not on again after the tray's restore"
fi

[ "$failures" -eq 0 ] && echo "test_shell: all passed"
[ "$failures" -eq 0 ]
