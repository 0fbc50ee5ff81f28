#!/usr/bin/env bash
# A data folder nothing can be written in (/proc, not even by root): the real program says so in
# an error box over its shown main window at start, and a close that cannot save asks "Exit
# anyway?": No keeps the program running, Yes ends it. Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin unsaved-exit

folder="$work/program"
copy_program "$folder"
"$folder/dwellmark" --data-dir /proc >"$work/program.log" 2>&1 &
pid=$!
helpers+=("$pid")

# The managed windows of the program titled "Dwellmark": its main window and its boxes, which
# carry the same title. The main window is the one that is transient for no other.
titled_windows() {
  wmctrl -lp | awk -v p="$pid" '{ t = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ /, "", t); if ($3 == p && t == "Dwellmark") print $1 }'
}
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p'; }
main_of_program() {
  local w
  for w in $(titled_windows); do
    [ -z "$(transient_for "$w")" ] && printf '%d\n' "$w" && return 0
  done
  return 1
}
# A box of the program over window $1, shown; prints its id.
box_over() {
  local w t
  for w in $(titled_windows); do
    t=$(transient_for "$w")
    [ -n "$t" ] && [ "$((t))" = "$1" ] && viewable "$((w))" && printf '%d\n' "$w" && return 0
  done
  return 1
}
has_box_over() { [ -n "$(box_over "$1")" ]; }
no_box_over() { ! has_box_over "$1"; }
has_main() { [ -n "$(main_of_program)" ]; }

if ! wait_until 200 has_main; then
  fail "no main window appeared"
  cat "$work/program.log" >&2
  desktop_test_finish ""
fi
main=$(main_of_program)

# At start: the error box, over the main window, which is on screen beneath it.
if wait_until 200 has_box_over "$main"; then
  viewable "$main" || fail "the start-up error box came before the main window was shown"
  close_window "$(box_over "$main")"
  wait_until 100 no_box_over "$main" || fail "the start-up error box did not close"
else
  fail "no error box over the main window says the data will not be saved"
fi

# A close that cannot save asks; No (the box closed, as Escape does) keeps the program.
close_window "$main"
if wait_until 200 has_box_over "$main"; then
  close_window "$(box_over "$main")"
  wait_until 100 no_box_over "$main" || fail "the question did not close"
  running "$pid" || fail "No ended the program"
  viewable "$main" || fail "No hid the main window"
else
  fail "closing with nothing saved asked nothing"
fi

# Yes (the default button, Return) ends it.
if running "$pid"; then
  close_window "$main"
  if wait_until 200 has_box_over "$main"; then
    box=$(box_over "$main")
    xdotool windowactivate --sync "$box" 2>/dev/null
    wait_until 50 active_is "$box" || fail "the question could not be given the focus"
    xdotool key --clearmodifiers Return
    if wait_until 200 not_running "$pid"; then
      wait "$pid"
      code=$?
      [ "$code" -eq 0 ] || fail "Yes: exit code $code"
    else
      fail "Yes did not end the program"
    fi
  else
    fail "the second close asked nothing"
  fi
fi

desktop_test_finish "unsaved data: said at start over the window, and Exit anyway? answered"
