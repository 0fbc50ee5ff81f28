#!/usr/bin/env bash
# A screen reader's view of the real program over the real accessibility bus (AT-SPI): both
# reports read line by line, the total time, Pause and Refresh, the sort, a rule added and
# deleted, a window found from the find box, a name of its own for every control the
# keyboard reaches and for the parts around them, the times as Tab stops that read their
# values, whole at a hundred hours. Runs inside with-desktop-session, whose private session bus gets its own
# accessibility bus here.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin accessibility

title="ReaderProbe-$$"
folder="$work/program"
copy_program "$folder"
# A long history, so that every rebuild changes more than readers are sent as text.
for i in $(seq 1000 5499); do printf 'Old window %d | old\r\n1\r\n08:00\r\n' "$i"; done \
  >"$folder/windows.txt"
# A hundred hours in positive windows: the economized time needs a third hour digit.
printf '[Points]\r\nTotalPositiveSeconds=360000\r\n' >"$folder/dwellmark.ini"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
helpers+=($!)

open_xterm "$title" -xrm 'XTerm*allowTitleOps: false'
wait_until 100 has_window_titled "$title" || fail "the probe window did not appear"

launch_program "$folder" "$work/dwellmark.log" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
wait_until 200 has_main_window || fail "no Dwellmark window appeared: $(cat "$work/dwellmark.log")"

probe=$(window_titled "$title")
xdotool windowactivate --sync "$probe" 2>/dev/null
wait_until 50 active_is "$probe" || fail "the probe window could not be brought to the front"
# Two ticks with the probe in front, so that the reports list it.
sleep 7

/usr/bin/python3 "$(dirname "$0")/atspi_reader.py" "$pid" "$title" "$probe" "$(main_window)" ||
  fail "the screen reader's checks failed (above)"

[ "$failures" -eq 0 ] || { cat "$work/dwellmark.log" "$work/at-spi.log" >&2; }
desktop_test_finish "a screen reader read, paused, sorted, edited the rules and found a window over AT-SPI"
