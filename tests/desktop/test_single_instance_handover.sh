#!/usr/bin/env bash
# A second start hands over to the first, on a loaded machine, and the first window always comes
# forward: started while the first is still starting, while its window is minimized on the
# taskbar, while it hides in the tray, and while it was started hidden in the tray. After every
# hand-over exactly one copy runs and its window is mapped, managed (listed by the window
# manager) and active. Runs inside with-desktop-session, with stress-ng keeping both cores busy.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin handover
rounds=${DWELLMARK_HANDOVER_ROUNDS:-3}

folder="$work/program"
copy_program "$folder"
program="$folder/dwellmark"
trackers() { pgrep -x -f "$program.*" | wc -l; }
listed() { wmctrl -l | awk '{ print $1 }' | while read -r id; do printf '%d\n' "$id"; done | grep -qx "$1"; }
# The window is back: mapped, managed and in front.
forward() { viewable "$1" && listed "$1" && active_is "$1"; }
settings() { printf '[MainSettings]\r\n%s\r\n' "$*" >"$folder/dwellmark.ini"; }
# A later start with the words in $@; its exit code in $later_rc. It must end by itself.
later_start() {
  timeout 30 "$program" "$@" >"$work/later.log" 2>&1
  later_rc=$?
}
# Checks that after a hand-over ($1 says which) one copy runs and its window is forward.
check_forward() {
  local what=$1 tracker
  [ "$later_rc" = 0 ] || fail "$what: the later start ended with $later_rc: $(cat "$work/later.log")"
  wait_until 100 test "$(trackers)" = 1 || fail "$what: $(trackers) copies run"
  tracker=$(pgrep -x -f "$program.*" | head -n1)
  win=$(program_window_of "$tracker")
  if [ -z "$win" ]; then
    fail "$what: the tracker has no window"
    return
  fi
  wait_until 100 forward "$win" ||
    fail "$what: the window is not forward (viewable: $(viewable "$win" && echo yes), listed: $(listed "$win" && echo yes), active: $(xdotool getactivewindow 2>/dev/null))"
}
close_trackers() {
  local tracker
  for tracker in $(pgrep -x -f "$program.*"); do
    close_window "$(program_window_of "$tracker")"
    wait_until 150 not_running "$tracker" || {
      fail "a tracker did not end on close"
      kill -9 "$tracker"
    }
  done
}

open_xterm "handover front window"
wait_until 100 has_window_titled "handover front window" || fail "no other window"
front=$(window_titled "handover front window")
to_front() {
  xdotool windowactivate --sync "$front" 2>/dev/null
  wait_until 30 active_is "$front" || fail "the other window did not come to the front"
}

timeout 280 stress-ng --cpu 2 --quiet >"$work/stress.log" 2>&1 &
helpers+=($!)

# ---- A second start while the first is still starting ----
# Both start at once; whichever locks the folder first runs, and the other hands over and ends.
one_ended() { not_running "$1" || not_running "$2"; }
for round in $(seq "$rounds"); do
  settings "MinimizeToTray=1"
  to_front
  "$program" >"$work/first.log" 2>&1 &
  first=$!
  "$program" >"$work/later.log" 2>&1 &
  second=$!
  helpers+=("$first" "$second")
  if wait_until 300 one_ended "$first" "$second"; then
    if not_running "$first"; then wait "$first"; else wait "$second"; fi
    later_rc=$?
    check_forward "during start-up, round $round"
  else
    fail "during start-up, round $round: both copies still run"
  fi
  close_trackers
done

# ---- Minimized on the taskbar, hidden in the tray, started hidden in the tray ----
for scenario in taskbar tray hidden; do
  case $scenario in
    taskbar) settings "MinimizeToTray=0" ;;
    tray) settings "MinimizeToTray=1" ;;
    hidden) settings "MinimizeToTray=1" "StartHiddenInTray=1" ;;
  esac
  "$program" >"$work/first.log" 2>&1 &
  first=$!
  helpers+=("$first")
  if ! wait_until 150 has_program_window "$first"; then
    fail "$scenario: no window: $(cat "$work/first.log")"
    continue
  fi
  win=$(program_window_of "$first")
  for round in $(seq "$rounds"); do
    if [ "$scenario" != hidden ] || [ "$round" -gt 1 ]; then
      wait_until 100 forward "$win" || to_front
      xdotool windowminimize "$win"
      if [ "$scenario" = taskbar ]; then
        wait_until 50 iconic "$win" || fail "$scenario: minimizing did not iconify the window"
      else
        wait_until 50 unmapped "$win" || fail "$scenario: minimizing did not hide the window"
      fi
    fi
    to_front
    later_start --show
    check_forward "$scenario, round $round"
  done
  close_trackers
done

desktop_test_finish "single instance hand-over under load: the first window always comes forward"
