#!/usr/bin/env bash
# The real program keeps the day journal beside the history: after two windows were in front,
# dwellmark --report today --format csv gives each the seconds the history charged it (3 per
# sample), also from a run without a display while the tracker holds the data folder; a kill -9
# then a restart continues the same day's file (what the killed run gathered is lost, as for the
# history, a torn last line is cut, every earlier line stays as it was). Runs inside
# with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin journal

folder="$work/program"
copy_program "$folder"
# The machine's folder is named in the settings file.
printf '[Days]\r\nMachine=deskA\r\n' >"$folder/dwellmark.ini"
first_day=$(date +%F)
day_file() { echo "$folder/journal/deskA/$(date +%F).tsv"; }

open_xterm "Journal Alpha"
open_xterm "Journal Beta"
wait_until 200 has_window_titled "Journal Alpha" || fail "no xterm Alpha"
wait_until 200 has_window_titled "Journal Beta" || fail "no xterm Beta"

# Starts the program; sets $pid and waits for its window.
start_program() {
  launch_program "$folder" "$work/run$1.log"
  wait_until 200 has_program_window "$pid" || { fail "run $1: no window: $(cat "$work/run$1.log")"; return 1; }
}
# Puts the xterm titled $1 in front for two ticks or more.
front() {
  local w
  w=$(window_titled "$1")
  xdotool windowactivate "$w" 2>/dev/null
  wait_until 100 active_is "$w" || fail "$1 did not come to the front"
  sleep 7
}
end_program() {
  kill -s TERM "$1"
  wait_until 300 not_running "$1" || { fail "the program did not end"; kill -9 "$1"; }
  wait "$1" 2>/dev/null
}
period() {
  local today
  today=$(date +%F)
  if [ "$today" = "$first_day" ]; then echo today; else echo "$first_day..$today"; fi
}

# The journal's seconds per window (CSV file $1) equal 3 x the samples of windows.txt, and the
# xterms $2... have some.
expect_journal_matches_history() {
  python3 - "$1" "$folder/windows.txt" "${@:2}" <<'PY' || fail "the journal and the history disagree"
import collections, csv, sys
journal = collections.Counter()
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    reader = csv.reader(f)
    header = next(reader)
    assert header == ['date', 'machine', 'application', 'window', 'seconds',
                      'economized_seconds', 'wasted_seconds'], header
    for row in reader:
        assert row[1] == 'deskA', row
        journal[row[3]] += int(row[4])
history = {}
with open(sys.argv[2], newline='', encoding='utf-8') as f:
    lines = f.read().split('\r\n')
for i in range(0, len(lines) - 2, 3):
    history[lines[i]] = int(lines[i + 1]) * 3
if dict(journal) != history:
    print('journal:', dict(journal), file=sys.stderr)
    print('history:', history, file=sys.stderr)
    sys.exit(1)
for title in sys.argv[3:]:
    seconds = sum(s for key, s in journal.items() if key.startswith(title + ' | '))
    if seconds < 6:
        print(title, 'has', seconds, 's in the journal', file=sys.stderr)
        sys.exit(1)
PY
}

# ---- First run: two windows, then a save at SIGTERM ----------------------------------------
if start_program 1; then
  front "Journal Alpha"
  front "Journal Beta"
  end_program "$pid"
fi
[ -s "$(day_file)" ] || fail "no journal file $(day_file): $(ls -R "$folder/journal" 2>&1)"
env -u DISPLAY -u WAYLAND_DISPLAY "$folder/dwellmark" --report "$(period)" --format csv \
  >"$work/report1.csv" 2>"$work/report1.err" || fail "report 1: $(cat "$work/report1.err")"
expect_journal_matches_history "$work/report1.csv" "Journal Alpha" "Journal Beta"

# ---- Second run, killed: a torn line as a kill during a write leaves it --------------------
whole=$(cat "$(day_file)"; echo x)
printf '12:00:00+00:00\t20\t.\tTorn in the mid' >>"$(day_file)"
if start_program 2; then
  front "Journal Alpha"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
fi

# ---- Third run: the same day's file goes on ------------------------------------------------
if start_program 3; then
  front "Journal Beta"
  # A report while the tracker runs: it neither waits for nor talks to it.
  env -u DISPLAY "$folder/dwellmark" --report "$(period)" --format csv >"$work/running.csv" ||
    fail "a report while the tracker runs failed"
  head -n1 "$work/running.csv" | grep -q '^date,machine,' || fail "the report while running has no header"
  running "$pid" || fail "the report ended the tracker"
  end_program "$pid"
fi
after=$(cat "$(day_file)"; echo x)
[ "${after:0:$((${#whole} - 1))}" = "${whole%x}" ] || fail "the lines of the first run changed"
grep -q 'Torn in the mid' "$(day_file)" && fail "the torn line was not cut"
[ "$(tail -c1 "$(day_file)" | od -An -c | tr -d ' ')" = '\n' ] || fail "the file does not end a line"
"$folder/dwellmark" --report "$(period)" --format csv --machine deskA >"$work/report3.csv" ||
  fail "report 3 failed"
expect_journal_matches_history "$work/report3.csv" "Journal Alpha" "Journal Beta"

# ---- Mistakes: one line, exit code 2 --------------------------------------------------------
for args in "someday" "today --machine nobody" "today --journal $work/none" "today --format pdf"; do
  # shellcheck disable=SC2086
  "$folder/dwellmark" --report $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" = 2 ] || fail "--report $args: exit code $code"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "--report $args: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "--report $args wrote a report"
done

desktop_test_finish "journal: reports agree with the history across a kill and restarts"
