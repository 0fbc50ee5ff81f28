#!/usr/bin/env bash
# Without a tray, minimizing leaves the real program on the taskbar (iconic, still a managed
# window) instead of hiding it where nothing could bring it back; once a tray host starts, the
# icon docks there and minimizing hides to the tray again. Needs a desktop without a tray, so it
# runs itself again inside a private session started with DWELLMARK_WITH_TRAY=0.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_test_lib.sh"
if [ "${1:-}" != inner ]; then
  DWELLMARK_WITH_TRAY=0 exec "$here/with-desktop-session" "$0" inner
fi

desktop_test_begin no-tray

managed() { wmctrl -l | grep -q ' Dwellmark$'; }

[ -z "$(xdotool search --class trayer 2>/dev/null)" ] || { echo "test_shell_no_tray: a tray runs" >&2; exit 1; }

folder="$work/program"
copy_program "$folder"
printf '[MainSettings]\r\nMinimizeToTray=1\r\n' >"$folder/dwellmark.ini"
launch_program "$folder" "$work/dwellmark.log" XDG_CONFIG_HOME="$work/config"
main_pid=$pid
if ! wait_until 150 has_main_window; then
  echo "test_shell_no_tray: no window titled Dwellmark appeared: $(cat "$work/dwellmark.log")" >&2
  exit 1
fi
win=$(main_window)

# ---- No tray: minimized on the taskbar, and back from there ---------------------------------
xdotool windowminimize "$win"
wait_until 50 iconic "$win" || fail "the window did not minimize"
sleep 1 # a hide to the tray would have happened by now
managed || fail "with no tray the minimized window left the window list"
xdotool windowactivate --sync "$win" 2>/dev/null
wait_until 50 viewable "$win" || fail "the minimized window could not be brought back"

# ---- Started hidden with no tray: on the taskbar, minimized, not lost ------------------------
hidden="$work/hidden"
copy_program "$hidden"
printf '[MainSettings]\r\nStartHiddenInTray=1\r\n' >"$hidden/dwellmark.ini"
launch_program "$hidden" "$work/hidden.log" XDG_CONFIG_HOME="$work/config"
hidden_pid=$pid
hidden_window() {
  local w
  for w in $(xdotool search --pid "$hidden_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Dwellmark ] && iconic "$w" && return 0
  done
  return 1
}
wait_until 150 hidden_window || fail "started hidden with no tray, the window is not on the taskbar minimized"
kill -TERM "$hidden_pid" 2>/dev/null
wait "$hidden_pid" 2>/dev/null

# ---- A tray appears: the icon docks and minimizing hides there -----------------------------
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
  >"$work/trayer.log" 2>&1 &
helpers+=($!)
wait_until 200 tray_icon_docked "$main_pid" "$win" || fail "the tray icon did not dock once a tray appeared"
xdotool windowminimize "$win"
wait_until 50 unmapped "$win" || fail "with a tray, minimizing did not hide the window"
managed && fail "the window hidden in the tray is still in the window list"

desktop_test_finish "test_shell_no_tray: all passed"
