#!/usr/bin/env bash
# The backend the real program takes on X11 for each session and DWELLMARK_BACKEND: on a
# Wayland session without the wlroots protocol but with XWayland (this X server stands in for
# it) it tracks X11 windows with no box at start; `null` tracks nothing; `wayland` where no
# compositor offers the protocol tracks nothing and says why on its error output. Runs inside
# with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin backend-choice

title="Backend probe 4711"
open_xterm "$title"
wait_until 100 has_window_titled "$title" || { echo "test_backend_choice: the xterm did not appear" >&2; exit 1; }
probe=$(window_titled "$title")

# Windows of process $1 that the window manager manages (a box would be one; the tray icon is
# none).
client_windows_of() { wmctrl -lp | awk -v pid="$1" '$3 == pid' | wc -l; }

# Runs the program in folder $1 with the environment words after it, with the probe in front
# for two ticks, and ends it with SIGTERM (a session end), which saves its files. Set
# wayland_session=1 first where no box may show at start.
wayland_session=0
run_program() {
  local folder=$1
  shift
  copy_program "$folder"
  launch_program "$folder" "$folder.log" "$@"
  if ! wait_until 150 has_program_window "$pid"; then
    fail "$folder: no window titled Dwellmark appeared: $(cat "$folder.log")"
    return 1
  fi
  sleep 1
  if [ "$wayland_session" = 1 ] && [ "$(client_windows_of "$pid")" -ne 1 ]; then
    fail "$folder: on a Wayland session the program shows more than its window at start: $(wmctrl -lp)"
  fi
  xdotool windowactivate --sync "$probe" 2>/dev/null
  sleep 7
  kill -s TERM "$pid"
  wait_until 300 not_running "$pid" || fail "$folder: the program did not end"
}

tracked() { grep -qaF -x -e "$title | xterm"$'\r' "$1/windows.txt" 2>/dev/null; }

no_wayland=(WAYLAND_DISPLAY=wayland-none-here XDG_SESSION_TYPE=wayland)

wayland_session=1
run_program "$work/xwayland" "${no_wayland[@]}"
tracked "$work/xwayland" || fail "through XWayland the X11 window was not tracked"

run_program "$work/forced-x11" "${no_wayland[@]}" DWELLMARK_BACKEND=x11
tracked "$work/forced-x11" || fail "DWELLMARK_BACKEND=x11 did not track the X11 window"

wayland_session=0
run_program "$work/null" DWELLMARK_BACKEND=null
tracked "$work/null" && fail "DWELLMARK_BACKEND=null tracked a window"
grep -q "dwellmark:" "$work/null.log" && fail "DWELLMARK_BACKEND=null complained: $(cat "$work/null.log")"

run_program "$work/no-compositor" DWELLMARK_BACKEND=wayland WAYLAND_DISPLAY=wayland-none-here XDG_SESSION_TYPE=x11
tracked "$work/no-compositor" && fail "DWELLMARK_BACKEND=wayland without a compositor tracked a window"
grep -q "DWELLMARK_BACKEND=wayland: no Wayland compositor" "$work/no-compositor.log" ||
  fail "DWELLMARK_BACKEND=wayland without a compositor did not say why: $(cat "$work/no-compositor.log")"

desktop_test_finish "test_backend_choice: XWayland and the overrides each got the backend they should"
