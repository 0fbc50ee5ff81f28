#!/usr/bin/env bash
# The screen lock from logind in the real program: with the away option on (and an idle time far
# longer than the test, so that the lock alone can say away), the samples taken while logind's
# LockedHint on the program's session is true are set apart as away, and those after it turns
# false are charged to the window in front again. logind is a python3-dbusmock stand-in on a
# private system bus whose session object's LockedHint changes with a PropertiesChanged signal.
# Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin away-lock

bus_address_file="$work/system-bus"
dbus-daemon --config-file=/usr/share/dbus-1/session.conf --nofork --print-address=3 \
  3>"$bus_address_file" 2>"$work/dbus.log" &
helpers+=($!)
if ! wait_until 100 test -s "$bus_address_file"; then
  fail "the private system bus did not start: $(cat "$work/dbus.log")"
  desktop_test_finish ""
fi
system_bus=$(head -n1 "$bus_address_file")
DBUS_SYSTEM_BUS_ADDRESS=$system_bus /usr/bin/python3 -m dbusmock --system --template logind \
  >"$work/logind.log" 2>&1 &
helpers+=($!)
logind() { DBUS_SYSTEM_BUS_ADDRESS=$system_bus gdbus call --system -d org.freedesktop.login1 "$@"; }
manager() { logind -o /org/freedesktop/login1 "$@"; }
session=/org/freedesktop/login1/session/c1
if ! wait_until 100 manager -m org.freedesktop.login1.Manager.ListSessions >/dev/null 2>&1; then
  fail "the logind stand-in did not start: $(cat "$work/logind.log")"
  desktop_test_finish ""
fi
# Whatever process asks, its session is c1, as for a program started in the user's session.
manager -m org.freedesktop.DBus.Mock.AddSession c1 seat0 "$(id -u)" "$(id -un)" true >/dev/null &&
  manager -m org.freedesktop.DBus.Mock.AddMethod org.freedesktop.login1.Manager GetSessionByPID \
    u o "ret = '$session'" >/dev/null ||
  fail "the logind stand-in took no session"
set_locked() { logind -o "$session" -m org.freedesktop.login1.Session.SetLockedHint "$1" >/dev/null; }
# The program asked for its session's LockedHint, after subscribing to the session's changes.
watching_lock() { grep -q "Get $session org.freedesktop.login1.Session.LockedHint" "$work/logind.log"; }
seconds_since() { [ $(($(date +%s) - $1)) -ge "$2" ]; }

folder="$work/program"
copy_program "$folder"
printf '[Days]\r\nMachine=deskA\r\nSetAwayApart=1\r\nAwayMinutes=60\r\n' >"$folder/dwellmark.ini"
open_xterm "Lock Alpha"
wait_until 200 has_window_titled "Lock Alpha" || fail "no xterm"
launch_program "$folder" "$work/dwellmark.log" DBUS_SYSTEM_BUS_ADDRESS="$system_bus"
wait_until 200 has_program_window "$pid" || fail "no program window: $(cat "$work/dwellmark.log")"
alpha=$(window_titled "Lock Alpha")
xdotool windowactivate "$alpha" 2>/dev/null
wait_until 100 active_is "$alpha" || fail "the xterm did not come to the front"
wait_until 200 watching_lock || fail "the program never asked logind for the lock: $(cat "$work/logind.log")"

# A few ticks (3 s apart) with the screen unlocked, then with it locked, then unlocked again.
started=$(date +%s)
wait_until 100 seconds_since "$started" 7
locked_at=$(date +%s)
set_locked true || fail "the stand-in did not lock"
wait_until 150 seconds_since "$locked_at" 11
unlocked_at=$(date +%s)
set_locked false || fail "the stand-in did not unlock"
wait_until 100 seconds_since "$unlocked_at" 8
kill -s TERM "$pid"
wait_until 300 not_running "$pid" || fail "the program did not end"

journal="$folder/journal/deskA/$(date +%F).tsv"
python3 - "$journal" "$locked_at" "$unlocked_at" <<'PY' || fail "the journal does not follow the lock (locked $locked_at, unlocked $unlocked_at): $(cat "$journal" 2>&1)"
import datetime, os, sys
path, locked, unlocked = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
day = os.path.basename(path)[:-len('.tsv')]
def at(clock):
    return int(datetime.datetime.fromisoformat(f'{day}T{clock}').timestamp())
lines = [l.split('\t') for l in open(path, encoding='utf-8').read().splitlines()]
away = [(at(l[0]), int(l[1])) for l in lines if len(l) == 3 and l[2] == 'away']
windows = [(at(l[0]), int(l[1]), l[3]) for l in lines if len(l) == 5]
assert away, 'no away line'
assert sum(count for _, count in away) >= 2, f'too few away samples: {away}'
# Away starts at the first tick after LockedHint turned true, and ends before it turned false.
assert locked - 1 <= away[0][0] <= locked + 7, f'away began at {away[0][0]}'
assert all(start < unlocked + 1 for start, _ in away), f'away after the unlock: {away}'
assert all(key == 'Lock Alpha | xterm' for _, _, key in windows), windows
assert any(start < locked for start, _, _ in windows), 'nothing charged before the lock'
assert any(start >= unlocked - 1 for start, _, _ in windows), 'nothing charged after the unlock'
assert not any(len(l) == 3 and l[2] == 'paused' for l in lines), 'a pause nobody asked for'
PY

desktop_test_finish "away-lock: the samples while logind said locked were away, and charged again after"
