#!/usr/bin/env bash
# Started with no session bus (no DBUS_SESSION_BUS_ADDRESS, no bus in $XDG_RUNTIME_DIR), the real
# program starts no bus of its own: no process it gave rise to (dbus-launch, a dbus-daemon) is
# there while it runs or left once it has closed. Runs inside with-desktop-session, whose own bus
# this program is not told of.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin no-session-bus

folder="$work/program"
copy_program "$folder"
mkdir -m 700 "$work/runtime" "$work/home"
# Every process started from the program inherits its environment, and with it this mark.
mark="DWELLMARK_TEST_MARK=$work"
launch_program "$folder" "$work/program.log" -u DBUS_SESSION_BUS_ADDRESS \
  XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" "$mark"
program=$pid

# The processes other than the program that carry the mark; prints "pid name" lines. One grep
# reads every environment, so that a busy machine's many processes are looked at quickly.
others() {
  local environ p
  for environ in $(grep -lzxF "$mark" /proc/[0-9]*/environ 2>/dev/null); do
    p=${environ#/proc/}
    p=${p%/environ}
    [ "$p" = "$program" ] || echo "$p $(cat "/proc/$p/comm" 2>/dev/null)"
  done
}
none_left() { [ -z "$(others)" ]; }

if ! wait_until 200 has_program_window "$program"; then
  fail "no window appeared"
  cat "$work/program.log" >&2
else
  none_left || fail "while running, the program started: $(others | tr '\n' ' ')"
  close_window "$(program_window_of "$program")"
  if wait_until 300 not_running "$program"; then
    wait "$program"
    code=$?
    [ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/program.log")"
  else
    fail "the program did not end on its window's close"
  fi
fi
if ! wait_until 50 none_left; then
  left=$(others)
  fail "left behind after the close: $(echo "$left" | tr '\n' ' ')"
  # They were started for this test: they go with it.
  for p in $(echo "$left" | cut -d' ' -f1); do kill "$p" 2>/dev/null; done
fi
[ ! -e "$work/home/.dbus" ] || fail "a bus was started for the program: $work/home/.dbus exists"

desktop_test_finish "no session bus: none started, nothing left"
