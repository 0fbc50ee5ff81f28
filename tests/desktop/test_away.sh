#!/usr/bin/env bash
# Time away from the keyboard in the real program: two copies run side by side on the same
# desktop, one with the away option on (1 minute), one with it off. While nothing moves for a
# little over a minute (MIT-SCREEN-SAVER's own counter says so), the first sets the samples
# apart as away and the journal and the report show away time; `xdotool mousemove` ends it and
# the window is charged again. The second charges every sample to a window, as without the
# option. Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin away

on="$work/on"
off="$work/off"
copy_program "$on"
copy_program "$off"
printf '[Days]\r\nMachine=deskA\r\nSetAwayApart=1\r\nAwayMinutes=1\r\n' >"$on/dwellmark.ini"
printf '[Days]\r\nMachine=deskA\r\nSetAwayApart=0\r\nAwayMinutes=1\r\n' >"$off/dwellmark.ini"
day_file() { echo "$1/journal/deskA/$(date +%F).tsv"; }

# Milliseconds since the last input, from the X server's MIT-SCREEN-SAVER counter.
idle_ms() {
  python3 - <<'PY'
import ctypes, sys
class Info(ctypes.Structure):
    _fields_ = [('window', ctypes.c_ulong), ('state', ctypes.c_int), ('kind', ctypes.c_int),
                ('til_or_since', ctypes.c_ulong), ('idle', ctypes.c_ulong),
                ('event_mask', ctypes.c_ulong)]
x11 = ctypes.CDLL('libX11.so.6')
xss = ctypes.CDLL('libXss.so.1')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(Info)
xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Info)]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
info = xss.XScreenSaverAllocInfo()
if not xss.XScreenSaverQueryInfo(display, x11.XDefaultRootWindow(display), info):
    sys.exit(1)
print(info.contents.idle)
PY
}
idle_at_least() { local ms; ms=$(idle_ms) && [ "$ms" -ge "$1" ]; }

end_program() {
  kill -s TERM "$1"
  wait_until 300 not_running "$1" || { fail "the program did not end"; kill -9 "$1"; }
  wait "$1" 2>/dev/null
}

idle_ms >/dev/null || fail "the X server does not answer MIT-SCREEN-SAVER's idle query"

open_xterm "Away Alpha"
wait_until 200 has_window_titled "Away Alpha" || fail "no xterm"
launch_program "$on" "$work/on.log"
pid_on=$pid
launch_program "$off" "$work/off.log"
pid_off=$pid
wait_until 200 has_program_window "$pid_on" || fail "no window with the option on: $(cat "$work/on.log")"
wait_until 200 has_program_window "$pid_off" || fail "no window with the option off: $(cat "$work/off.log")"
alpha=$(window_titled "Away Alpha")
xdotool windowactivate "$alpha" 2>/dev/null
wait_until 100 active_is "$alpha" || fail "the xterm did not come to the front"

# From the last input on, nothing moves for the minute and at least three more ticks.
xdotool mousemove 5 5
wait_until 1200 idle_at_least 72000 || fail "the idle counter did not pass 72 s: $(idle_ms)"
# The first input ends the time away; then ticks go to the window again, well within a minute.
xdotool mousemove 60 60
idle_at_least 60000 && fail "the mouse move did not reset the idle counter"
wait_until 300 idle_at_least 10000 || fail "the idle counter did not pass 10 s after the move"
end_program "$pid_on"
end_program "$pid_off"

# With the option on: an away line of at least three samples, and window lines after it.
python3 - "$(day_file "$on")" <<'PY' || fail "the journal with the option on: $(cat "$(day_file "$on")")"
import sys
lines = [l.split('\t') for l in open(sys.argv[1], encoding='utf-8').read().splitlines()]
away = [i for i, l in enumerate(lines) if len(l) == 3 and l[2] == 'away']
assert away, 'no away line'
assert sum(int(lines[i][1]) for i in away) >= 3, 'too few away samples'
assert any(len(l) == 5 for l in lines[away[-1] + 1:]), 'nothing charged after the away span'
assert not any(len(l) == 3 and l[2] == 'paused' for l in lines), 'a pause nobody asked for'
PY
env -u DISPLAY "$on/dwellmark" --report today --format json >"$work/on.json" ||
  fail "the report with the option on failed"
python3 - "$work/on.json" <<'PY' || fail "the report does not show the away time: $(cat "$work/on.json")"
import json, sys
report = json.load(open(sys.argv[1], encoding='utf-8'))
days = report['days']
assert sum(day['away_seconds'] for day in days) >= 9, days
PY

# With the option off: no away line, and the history charged the whole idle minute to windows
# just as the journal did.
grep -q $'\taway$' "$(day_file "$off")" && fail "the option off still set time away apart"
python3 - "$(day_file "$off")" "$off/windows.txt" <<'PY' || fail "the option off changed the numbers"
import sys
journal = sum(int(l.split('\t')[1]) for l in open(sys.argv[1], encoding='utf-8').read().splitlines())
lines = open(sys.argv[2], encoding='utf-8', newline='').read().split('\r\n')
history = sum(int(lines[i + 1]) for i in range(0, len(lines) - 2, 3))
assert journal == history, (journal, history)
assert history * 3 >= 72, history
PY

desktop_test_finish "away: idle time set apart with the option on, charged as before with it off"
