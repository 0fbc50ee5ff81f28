#!/usr/bin/env bash
# The real program scores a real window: a plain rule and a regular-expression rule, both of
# 0 minutes, add their points at every tick while a window opened here is in front. The
# program (a copy in a fresh folder that holds the rule file) is then ended with SIGTERM,
# which saves the total, the window's progress and the rule list. Runs inside
# with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin points

title="PointsProbe-$$"

folder="$work/program"
copy_program "$folder"
# Unsorted on purpose: the list sorts it, and the save writes it back sorted.
printf '%s\r\n' "7pts 0min rgx: ^PointsProbe-\\d+ \\| xterm\$" "-3pts 0min pos: NoSuchWindowTitle" \
  "5pts 0min pos: $title" >"$folder/windowpoints.txt"

# The window to score; its title stays as given.
open_xterm "$title" -xrm 'XTerm*allowTitleOps: false'
wait_until 100 has_window_titled "$title" || fail "the probe window did not appear"

launch_program "$folder" "$work/dwellmark.log"
wait_until 200 has_window_titled Dwellmark || fail "no Dwellmark window appeared: $(cat "$work/dwellmark.log")"

probe=$(window_titled "$title")
xdotool windowactivate --sync "$probe" 2>/dev/null
wait_until 50 active_is "$probe" || fail "the probe window could not be brought to the front"
# At least three ticks with the probe in front.
sleep 10
active_is "$probe" || fail "the probe window lost the front"

kill -s TERM "$pid"
wait_until 300 not_running "$pid" || { fail "the program did not end"; kill -9 "$pid"; }
wait "$pid" 2>/dev/null

total=$(sed -n 's/^TotalPoints=\(-\?[0-9]*\)\r\?$/\1/p' "$folder/dwellmark.ini" 2>/dev/null)
if [ -z "$total" ]; then
  fail "no TotalPoints in the settings file"
elif [ "$total" -lt 36 ] || [ $((total % 12)) -ne 0 ]; then
  # Both rules award 5 + 7 at every tick the probe is in front; the third never matches.
  fail "TotalPoints=$total, expected a multiple of 12 of at least 3 ticks"
fi

# Every award resets the window's progress to 0.
grep -qaF -x -e "$title | xterm"$'\r' "$folder/temppointwindows.txt" ||
  fail "the probe window has no progress record"
progress=$(grep -aF -x -A1 -e "$title | xterm"$'\r' "$folder/temppointwindows.txt" | tail -n1 | tr -d '\r')
[ "$progress" = 0 ] || fail "the probe window's progress is '$progress', expected 0"

expected_rules=$(printf '%s\r\n' "-3pts 0min pos: NoSuchWindowTitle" "5pts 0min pos: $title" \
  "7pts 0min rgx: ^PointsProbe-\\d+ \\| xterm\$")
[ "$(cat "$folder/windowpoints.txt")" = "$expected_rules" ] ||
  fail "the rule list was not written back sorted: $(cat -A "$folder/windowpoints.txt")"

[ "$failures" -eq 0 ] || cat "$work/dwellmark.log" >&2
desktop_test_finish "the plain and the regular-expression rule scored the probe window (TotalPoints=$total)"
