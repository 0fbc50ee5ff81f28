#!/usr/bin/env bash
# One tracker per data folder, on the real program: a second start hands its request to the
# running one and ends (the window comes back from the tray), --find TEXT fills the find box
# as the hotkey would, a mistaken option ends with one line and code 2, a lock left by a
# killed run is taken over, and --show with none running starts a tracker, here on the folder
# --data-dir names. Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin single-instance

folder="$work/program"
copy_program "$folder"
program="$folder/dwellmark"
launch_program "$folder" "$work/first.log"
if ! wait_until 150 has_program_window "$pid"; then
  fail "no window: $(cat "$work/first.log")"
  exit 1
fi
first=$pid
win=$(program_window_of "$first")
trackers() { pgrep -x -f "$program.*" | wc -l; }

# A later start, with its exit code in $later_rc; it must end by itself within 15 s.
later_start() {
  timeout 15 "$program" "$@" >"$work/later.log" 2>&1
  later_rc=$?
}

# ---- A second start while the window hides in the tray: it ends, the window comes back ----
wait_until 100 tray_icon_docked "$first" "$win" || fail "the tray icon did not dock"
xdotool windowminimize "$win"
wait_until 50 unmapped "$win" || fail "minimizing did not hide the window to the tray"
later_start
[ "$later_rc" = 0 ] || fail "the second start ended with $later_rc: $(cat "$work/later.log")"
[ "$(trackers)" = 1 ] || fail "$(trackers) copies run on one data folder"
wait_until 50 viewable "$win" || fail "the second start did not bring the window back"
wait_until 50 active_is "$win" || fail "the window came back but is not active"
running "$first" || fail "the first program ended"

# ---- --find TEXT: the window comes forward with TEXT in the focused find box ----
open_xterm "target alpha window"
wait_until 100 has_window_titled "target alpha window" || fail "no target window"
target=$(window_titled "target alpha window")
xdotool windowactivate --sync "$target" 2>/dev/null
sleep 4  # a tick or more in front: the target is in the history
open_xterm "other beta window"
wait_until 100 has_window_titled "other beta window" || fail "no other window"
other=$(window_titled "other beta window")
xdotool windowactivate --sync "$other" 2>/dev/null
wait_until 30 active_is "$other" || fail "the other window did not come to the front"
later_start --find "alpha win"
[ "$later_rc" = 0 ] || fail "--find ended with $later_rc: $(cat "$work/later.log")"
wait_until 50 active_is "$win" || fail "--find did not bring the window forward"
# Enter in the find box activates the first recorded window whose title holds the text.
xdotool key --clearmodifiers Return
wait_until 50 active_is "$target" ||
  fail "Enter after --find did not activate the target (active: $(xdotool getactivewindow getwindowname 2>/dev/null))"
[ "$(trackers)" = 1 ] || fail "$(trackers) copies run after --find"

# ---- Mistakes: one line on standard error, code 2, no start ----
later_start --bogus
[ "$later_rc" = 2 ] || fail "an unknown option ended with $later_rc"
[ "$(wc -l <"$work/later.log")" = 1 ] && grep -q "bogus" "$work/later.log" ||
  fail "an unknown option said: $(cat "$work/later.log")"
later_start --version
[ "$later_rc" = 0 ] && grep -qx "Dwellmark [0-9.]*" "$work/later.log" ||
  fail "--version said ($later_rc): $(cat "$work/later.log")"

# ---- A killed run leaves its lock; the next start takes it over ----
kill -KILL "$first"
wait_until 50 not_running "$first"
[ -f "$folder/dwellmark.lock" ] || fail "no lock file in the data folder"
launch_program "$folder" "$work/third.log"
wait_until 150 has_program_window "$pid" || fail "after a crash no start took the lock over: $(cat "$work/third.log")"
[ "$(trackers)" = 1 ] || fail "$(trackers) copies run after the crash"
# A tracker that ends gives the folder free.
third=$pid
close_window "$(program_window_of "$third")"
wait_until 150 not_running "$third" || fail "the program did not end when its window was closed"
[ -e "$folder/dwellmark.lock" ] && fail "the lock stayed after the program ended"

# ---- --show with none running starts a tracker, on the folder --data-dir names ----
# (one at a time: a second tracker could not have the hotkey, and would say so in a box)
rm -f "$folder"/*.txt "$folder"/dwellmark.ini
# Started through a link of another name, as from ~/bin: the later start still finds it alive.
ln -s "$program" "$work/dm"
"$work/dm" --show --data-dir "$work/other data" >"$work/second.log" 2>&1 &
second=$!
helpers+=("$second")
wait_until 150 has_program_window "$second" || fail "--show on another folder started no window"
later_start --show --data-dir "$work/other data"
[ "$later_rc" = 0 ] || fail "a second --show on that folder ended with $later_rc"
on_other=$(pgrep -f -- "--data-dir $work/other data" | wc -l)
[ "$on_other" = 1 ] || fail "$on_other copies run on the --data-dir folder"
close_window "$(program_window_of "$second")"
wait_until 150 not_running "$second" || fail "the second tracker did not end on close"
for file in windows.txt applications.txt dwellmark.ini; do
  [ -f "$work/other data/$file" ] || fail "no $file in the --data-dir folder"
done
[ -f "$folder/windows.txt" ] && fail "the --data-dir tracker wrote into the program folder"

desktop_test_finish "single instance: second start shows, --find fills the box, stale lock, --show --data-dir"
