#!/usr/bin/env bash
# A kill -9 at a random point of the save the program makes when asked to end (SIGTERM) loses
# from the journal at most what it loses from the history: after each such kill and a restart,
# every window has at least as many seconds in `dwellmark --report` as in the history (the
# journal is written first, so it may be ahead), also after a run that ends normally. Runs
# inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin journal_kill

folder="$work/program"
copy_program "$folder"
printf '[Days]\r\nMachine=deskK\r\n' >"$folder/dwellmark.ini"
first_day=$(date +%F)

open_xterm "Kill Alpha"
wait_until 200 has_window_titled "Kill Alpha" || fail "no xterm Kill Alpha"

start_program() {
  launch_program "$folder" "$work/run$1.log"
  wait_until 200 has_program_window "$pid" || { fail "run $1: no window: $(cat "$work/run$1.log")"; return 1; }
}
front() {
  local w
  w=$(window_titled "$1")
  xdotool windowactivate "$w" 2>/dev/null
  wait_until 100 active_is "$w" || fail "$1 did not come to the front"
  sleep 7
}
period() {
  local today
  today=$(date +%F)
  if [ "$today" = "$first_day" ]; then echo today; else echo "$first_day..$today"; fi
}

# The journal's seconds per window are at least 3 x the samples of windows.txt; $1 says when.
compare() {
  "$folder/dwellmark" --report "$(period)" --format csv >"$work/report.csv" 2>"$work/report.err" ||
    { fail "report: $(cat "$work/report.err")"; return; }
  python3 - "$work/report.csv" "$folder/windows.txt" <<'PY' || fail "$1: the journal is behind the history"
import collections, csv, os, sys
journal = collections.Counter()
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = csv.reader(f)
    next(rows)
    for row in rows:
        journal[row[3]] += int(row[4])
history = {}
if os.path.exists(sys.argv[2]):
    with open(sys.argv[2], newline='', encoding='utf-8') as f:
        lines = f.read().split('\r\n')
    for i in range(0, len(lines) - 2, 3):
        history[lines[i]] = int(lines[i + 1]) * 3
behind = {k: (journal.get(k, 0), v) for k, v in history.items() if journal.get(k, 0) < v}
if behind:
    print('journal:', dict(journal), file=sys.stderr)
    print('history:', history, file=sys.stderr)
    sys.exit(1)
PY
}

# Rounds of: two ticks or more in front, SIGTERM, and kill -9 a few milliseconds later, at a
# different point of the save each time (or before it, or after it ended).
for round in 1 2 3 4 5 6 7 8; do
  start_program "$round" || continue
  front "Kill Alpha"
  delay=$(python3 -c "import random; print(random.uniform(0, 0.08))")
  kill -s TERM "$pid"
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  compare "round $round (kill $delay s after TERM)"
done

# A run that ends normally saves both: from where each stood, they grow alike.
if start_program 9; then
  front "Kill Alpha"
  kill -s TERM "$pid"
  wait_until 300 not_running "$pid" || { fail "the program did not end"; kill -9 "$pid"; }
  wait "$pid" 2>/dev/null
fi
compare "after a normal end"
grep -q '^Kill Alpha' "$folder/windows.txt" 2>/dev/null || fail "the history never saved Kill Alpha"

desktop_test_finish "journal_kill: a kill during a save never leaves the journal behind the history"
