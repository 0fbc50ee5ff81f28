#!/usr/bin/env bash
# The real program's single-instance machinery against floods and leftovers: 1,100 idle
# connections (more than the tracker may hold open) and then a --show that is answered; a
# 100 MB request that is dropped without the tracker's memory growing, after which requests
# are still taken; lock files that a power cut or a stray command left (empty, random bytes,
# a folder, a FIFO), each either taken or refused with a message at once; and a data folder
# reached by two paths (a bind mount), which finds the one tracker. Runs inside
# with-desktop-session; the bind mount needs root.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin floods
attacker=(/usr/bin/python3 "$(dirname "$(readlink -f "$0")")/socket_attacker.py")

folder="$work/program"
copy_program "$folder"
program="$folder/dwellmark"
# The socket process $1 listens on, wherever it is.
listening_socket() { ss -xlpH | awk -v p="pid=$1," 'index($0, p) && $5 ~ /dwellmark-/ { print $5; exit }'; }
has_listening_socket() { [ -n "$(listening_socket "$1")" ]; }
trackers() { pgrep -x -f "$program.*" | wc -l; }
# A later start with the words in $@; its exit code in $later_rc. It must end by itself.
later_start() {
  timeout 30 "$program" "$@" >"$work/later.log" 2>&1
  later_rc=$?
}
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
start_tracker() {
  # As on many desktops, the tracker may open no more than 1,024 files.
  (ulimit -Sn 1024 && exec "$program" "$@") >"$work/tracker.log" 2>&1 &
  pid=$!
  helpers+=("$pid")
  if ! wait_until 150 has_program_window "$pid"; then
    fail "no window: $(cat "$work/tracker.log")"
    return 1
  fi
  win=$(program_window_of "$pid")
}
stop_tracker() {
  close_window "$win"
  wait_until 150 not_running "$pid" || fail "the tracker did not end on close"
}
open_xterm "floods front window"
wait_until 100 has_window_titled "floods front window" || fail "no other window"
front=$(window_titled "floods front window")
to_front() {
  xdotool windowactivate --sync "$front" 2>/dev/null
  wait_until 30 active_is "$front" || fail "the other window did not come to the front"
}

start_tracker || exit 1
wait_until 50 has_listening_socket "$pid" || fail "the tracker does not listen"
socket=$(listening_socket "$pid")

# ---- 1,100 idle connections, then --show ----
coproc idle { timeout 120 "${attacker[@]}" idle "$socket" 1100; }
helpers+=("$idle_PID")
read -r -t 100 made <&"${idle[0]}" || made=none
[ "$made" = 1100 ] || fail "the idle connections: $made of 1100 made"
to_front
later_start --show
[ "$later_rc" = 0 ] || fail "--show after 1,100 idle connections ended with $later_rc: $(cat "$work/later.log")"
wait_until 50 active_is "$win" || fail "--show after the idle connections did not bring the window"
kill "$idle_PID" 2>/dev/null

# ---- A 100 MB request ----
before=$(peak_kb "$pid")
sent=$(timeout 120 "${attacker[@]}" flood "$socket" 104857600)
[ -n "$sent" ] && [ "$sent" -lt 8388608 ] || fail "the tracker took $sent bytes of a 100 MB request"
after=$(peak_kb "$pid")
[ $((after - before)) -lt 16384 ] || fail "a 100 MB request grew the tracker's peak from $before to $after kB"
to_front
later_start --find "after the flood"
[ "$later_rc" = 0 ] || fail "--find after the 100 MB request ended with $later_rc"
wait_until 50 active_is "$win" || fail "--find after the 100 MB request did not bring the window"

# ---- The same folder by another path: a bind mount ----
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$work/mounted"
  to_front
  timeout 30 unshare --mount --propagation private sh -c \
    'mount --bind "$1" "$2" && exec "$3" --show --data-dir "$2"' sh "$folder" "$work/mounted" "$program" \
    >"$work/mounted.log" 2>&1
  code=$?
  [ "$code" = 0 ] || fail "--show by the bind-mounted path ended with $code: $(cat "$work/mounted.log")"
  wait_until 50 active_is "$win" || fail "--show by the bind-mounted path did not bring the window"
  [ "$(trackers)" = 1 ] || fail "$(trackers) copies run on one data folder"
else
  fail "the bind mount needs root"
fi
stop_tracker

# ---- Leftover lock files ----
lock="$folder/dwellmark.lock"
for kind in empty random; do
  rm -rf "$lock"
  case $kind in
    empty) : >"$lock" ;;
    random) head -c 4096 /dev/urandom >"$lock" ;;
  esac
  start_tracker || continue
  grep -q "does not answer" "$work/tracker.log" && fail "$kind lock: $(cat "$work/tracker.log")"
  stop_tracker
done
for kind in folder FIFO; do
  rm -rf "$lock"
  case $kind in
    folder) mkdir "$lock" ;;
    FIFO) mkfifo "$lock" ;;
  esac
  "$program" >"$work/refused.log" 2>&1 &
  refused=$!
  helpers+=("$refused")
  # Well within the ten seconds a start waits for a running tracker to answer.
  if wait_until 50 not_running "$refused"; then
    wait "$refused"
    code=$?
    [ "$code" = 1 ] || fail "a $kind lock: the start ended with $code"
    grep -q "$lock.* is a $kind, not a regular file" "$work/refused.log" ||
      fail "a $kind lock: the start said $(cat "$work/refused.log")"
  else
    fail "a $kind lock: the start still waits"
  fi
  if [ "$kind" = folder ]; then [ -d "$lock" ]; else [ -p "$lock" ]; fi ||
    fail "a $kind lock was changed"
done

desktop_test_finish "single instance: idle connections, a 100 MB request, a bind mount and leftover locks"
