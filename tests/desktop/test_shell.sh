#!/usr/bin/env bash
# The desktop shell of the real program on X11 (openbox, trayer): Ctrl+Alt+F brings the window
# back from the tray while another window has the focus, with the find box ready; a typed piece
# of a recorded title brings that xterm to the front, also when it is iconic; minimizing hides
# the program in the tray and a click on the tray icon brings it back; always on top is on
# again after every restore. Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin shell

# ---- A window to find, and the program, which records it ---------------------------------------
target_title="Quarterly figures 7Q3"
open_xterm "$target_title"
wait_until 100 has_window_titled "$target_title" || { echo "test_shell: the xterm did not appear" >&2; exit 1; }
target=$(window_titled "$target_title")
# A second window that holds the focus before each search, so that only an activation of the
# found window can put that one in front when the program goes to the tray.
decoy_title="Unrelated decoy window"
open_xterm "$decoy_title"
wait_until 100 has_window_titled "$decoy_title" || { echo "test_shell: the decoy xterm did not appear" >&2; exit 1; }
decoy=$(window_titled "$decoy_title")

folder="$work/program"
copy_program "$folder"
printf '[MainSettings]\r\nMinimizeToTray=1\r\nAlwaysOnTop=1\r\n' >"$folder/dwellmark.ini"
launch_program "$folder" "$work/dwellmark.log" XDG_CONFIG_HOME="$work/config"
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
if ! wait_until 50 tray_icon_docked "$pid" "$win"; then
  fail "no tray icon of the program is docked"
else
  icon=$(tray_icon_of "$pid" "$win")
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))" click 1
  wait_until 50 viewable "$win" || fail "a click on the tray icon did not restore the window"
  wait_until 20 above "$win" || fail "always on top was not on again after the tray's restore"
fi

desktop_test_finish "test_shell: all passed"
