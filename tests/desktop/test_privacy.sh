#!/usr/bin/env bash
# The real program with a privacy rule of each outcome: three xterms with titles found nowhere
# else are in front in turn, then a fourth that no rule matches. After a save at SIGTERM and
# every report format, no byte the program wrote (data folder, journal, its temporary folder,
# its output) holds any of the three titles; the hidden window is kept under "(private)", the
# private one is a private span, the one not recorded is nowhere. Runs inside
# with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin privacy

folder="$work/program"
copy_program "$folder"
mkdir -p "$work/tmp"
printf '[Days]\r\nMachine=deskP\r\n' >"$folder/dwellmark.ini"
mark="Pv$$x$RANDOM"
hidden="$mark Hidden diary"
private="$mark Private chat"
gone="$mark Gone bank"
printf 'hide pos: %s Hidden\r\nprivate rgx: ^%s Private\r\nskip pos: %s Gone\r\n' \
  "$mark" "$mark" "$mark" >"$folder/privacy.txt"

for title in "$hidden" "$private" "$gone" "Privacy Kept"; do
  open_xterm "$title"
  wait_until 200 has_window_titled "$title" || fail "no xterm $title"
done

launch_program "$folder" "$work/run.log" TMPDIR="$work/tmp"
wait_until 200 has_program_window "$pid" || fail "no window: $(cat "$work/run.log")"
for title in "$hidden" "$private" "$gone" "Privacy Kept"; do
  w=$(window_titled "$title")
  xdotool windowactivate "$w" 2>/dev/null
  wait_until 100 active_is "$w" || fail "$title did not come to the front"
  sleep 7
done
kill -s TERM "$pid"
wait_until 300 not_running "$pid" || { fail "the program did not end"; kill -9 "$pid"; }
wait "$pid" 2>/dev/null

for format in text csv json html; do
  env -u DISPLAY TMPDIR="$work/tmp" "$folder/dwellmark" --report today --format "$format" \
    >"$work/report.$format" 2>>"$work/run.log" || fail "--report --format $format failed"
done

# Only the rule file names the mark; the titles themselves are nowhere.
found=$(grep -rlaF "$mark" "$folder" "$work/tmp" "$work/run.log" "$work"/report.* | grep -vx "$folder/privacy.txt")
[ -z "$found" ] || fail "a title reached: $found"
grep -qaF '(private) | xterm' "$folder/windows.txt" || fail "no hidden window in windows.txt"
grep -qaF 'Privacy Kept | xterm' "$folder/windows.txt" || fail "the window no rule matches is not kept"
day="$folder/journal/deskP/$(date +%F).tsv"
grep -qaP '^\S+\t\d+\tprivate$' "$day" || fail "no private span in the journal: $(cat "$day")"
grep -qa 'private [0-9]' "$work/report.text" || fail "the text report has no private time"

desktop_test_finish "privacy: each outcome keeps its title out of every byte written"
