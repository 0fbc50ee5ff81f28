#!/usr/bin/env bash
# Time away from the keyboard in the real program on GNOME Shell: with the away option on (1
# minute), while nothing moves for a little over a minute (the shell's own idle monitor says so)
# the samples are set apart as away, and pointer input through Mutter's remote desktop ends it:
# the window in front is charged again. Runs inside with-gnome-session.
set -u
. "${DWELLMARK_DESKTOP_SCRIPTS:?}/desktop_test_lib.sh"
desktop_test_begin gnome-away
test_window=${DWELLMARK_QT_TEST_WINDOW:?}
extension_call=${DWELLMARK_GNOME_EXTENSION_CALL:?}
remote_pointer="$(dirname "$0")/remote_pointer.py"

windows_now() { "$extension_call" windows | cut -d'|' -f2-; }
has_window() { windows_now | grep -qxF -e "$1"; }
window_id_of() { "$extension_call" windows | awk -F'|' -v title="$1" '$5 == title { print $1; exit }'; }
focused_is() { [ "$("$extension_call" focused)" = "$1" ]; }
focus() {
  local attempt id
  for attempt in 1 2 3 4 5; do
    id=$(window_id_of "$1")
    [ -n "$id" ] && "$extension_call" activate "$id" >/dev/null
    wait_until 20 focused_is "$1" && return 0
  done
  return 1
}
# Milliseconds since the last input, as the shell counts them.
idle_ms() {
  gdbus call --session --dest org.gnome.Mutter.IdleMonitor \
    --object-path /org/gnome/Mutter/IdleMonitor/Core \
    --method org.gnome.Mutter.IdleMonitor.GetIdletime 2>/dev/null | sed -n 's/^(uint64 \([0-9]*\),)$/\1/p'
}
idle_at_least() { local ms; ms=$(idle_ms) && [ -n "$ms" ] && [ "$ms" -ge "$1" ]; }
idle_below() { local ms; ms=$(idle_ms) && [ -n "$ms" ] && [ "$ms" -lt "$1" ]; }

"$test_window" Alpha &
alpha_pid=$!
helpers+=("$alpha_pid")
wait_until 100 has_window "$alpha_pid|false|false|Alpha" || { echo "test_gnome_away: the test window did not appear: $(windows_now)" >&2; exit 1; }

folder="$work/program"
copy_program "$folder"
printf '[Days]\r\nMachine=deskG\r\nSetAwayApart=1\r\nAwayMinutes=1\r\n' >"$folder/dwellmark.ini"
launch_program "$folder" "$work/dwellmark.log"
if ! wait_until 150 has_window "$pid|false|false|Dwellmark"; then
  echo "test_gnome_away: no window titled Dwellmark appeared: $(cat "$work/dwellmark.log"; windows_now)" >&2
  exit 1
fi
focus Alpha || fail "Alpha never took the focus"

# From the last input on, nothing moves for the minute and at least three more ticks.
"$remote_pointer" || fail "no pointer input through the remote desktop"
wait_until 50 idle_below 2000 || fail "the shell did not count the pointer motion: $(idle_ms) ms"
wait_until 1200 idle_at_least 72000 || fail "the shell's idle count did not pass 72 s: $(idle_ms)"
# The shell may hand the focus to the program's window once that is fully shown, which on a busy
# machine can come after the first focus above: Alpha is brought to the front again (an
# activation is no input to the idle monitor) before the input that ends the time away.
focus Alpha || fail "Alpha did not take the focus back"
# The first input ends the time away; then ticks go to the window again.
"$remote_pointer" || fail "no pointer input through the remote desktop"
wait_until 50 idle_below 2000 || fail "the shell did not count the second pointer motion"
wait_until 300 idle_at_least 10000 || fail "the idle count did not pass 10 s after the input"
focused_is Alpha || fail "Alpha lost the focus: $("$extension_call" focused)"
kill -s TERM "$pid"
wait_until 300 not_running "$pid" || fail "the program did not end"

journal="$folder/journal/deskG/$(date +%F).tsv"
python3 - "$journal" <<'PY' || fail "the journal does not set the idle minute apart: $(cat "$journal" 2>&1)"
import sys
lines = [l.split('\t') for l in open(sys.argv[1], encoding='utf-8').read().splitlines()]
away = [i for i, l in enumerate(lines) if len(l) == 3 and l[2] == 'away']
assert away, 'no away line'
assert sum(int(lines[i][1]) for i in away) >= 3, 'too few away samples'
after = [l for l in lines[away[-1] + 1:] if len(l) == 5]
assert after and after[0][3].startswith('Alpha | '), 'Alpha not charged after the away span'
PY
if grep -q "dwellmark:" "$work/dwellmark.log"; then
  fail "the program complained: $(cat "$work/dwellmark.log")"
fi

desktop_test_finish "test_gnome_away: the idle minute set apart on GNOME Shell, the window charged again after input"
