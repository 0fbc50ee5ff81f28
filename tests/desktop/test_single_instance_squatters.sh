#!/usr/bin/env bash
# Another user on the machine against the real program's single-instance machinery: a socket
# listening where the tracker's socket used to be (a name anyone could compute) or a folder put
# where the tracker would make its own gets nothing, and the tracker says when it cannot listen;
# a connection from another user is not served; a lock file of another user is taken when no
# process holds it and refused with a clear message, at once, when it cannot be opened. Needs
# root, to act as other users; runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin squatters
attacker_script="$(dirname "$(readlink -f "$0")")/socket_attacker.py"

if [ "$(id -u)" -ne 0 ]; then
  fail "acting as other users needs root"
  exit 1
fi
# The tracker's user and the one who attacks it: neither may be root, which may enter anything.
victim=nobody
attacker=dwellmark-test
if ! id "$attacker" >/dev/null 2>&1; then
  useradd --no-create-home --shell /usr/sbin/nologin "$attacker" || {
    fail "cannot create the user $attacker"
    exit 1
  }
fi
# The commands' own pids stay those of the programs they run, so the cleanup stops the programs.
as_victim=(setpriv --reuid="$victim" --regid="$(id -g "$victim")" --clear-groups)
as_attacker=(setpriv --reuid="$attacker" --regid="$(id -g "$attacker")" --clear-groups)
chmod 711 "$work"
cp "$attacker_script" "$work/attacker.py"
chmod 755 "$work/attacker.py"
# A temporary folder shared by everyone, as /tmp is, but of this test alone.
tmp="$work/tmp"
mkdir -m 1777 "$tmp"

# The victim's program folder (its data folder too) and private runtime folder.
folder="$work/victim"
copy_program "$folder"
program="$folder/dwellmark"
runtime="$work/victim-runtime"
mkdir -m 700 "$runtime" "$work/victim-home"
chown -R "$victim:" "$folder" "$runtime" "$work/victim-home"
victim_env=(env -i PATH=/usr/bin:/bin HOME="$work/victim-home" DISPLAY="$DISPLAY" TMPDIR="$tmp")

# Starts the victim's tracker with the environment words in $@; sets $pid.
start_victim_tracker() {
  "${as_victim[@]}" "${victim_env[@]}" "$@" dbus-run-session -- "$program" >"$work/tracker.log" 2>&1 &
  helpers+=($!)
  if ! wait_until 150 has_main_window; then
    fail "the victim's tracker showed no window: $(cat "$work/tracker.log")"
    return 1
  fi
  win=$(main_window)
  pid=$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')
  helpers+=("$pid")
}
stop_victim_tracker() {
  close_window "$win"
  wait_until 150 not_running "$pid" || fail "the victim's tracker did not end on close"
}
# A second start by the victim; its exit code in $later_rc.
victim_later_start() {
  "${as_victim[@]}" "${victim_env[@]}" "$@" timeout 15 "$program" --find "secret words" \
    >"$work/later.log" 2>&1
  later_rc=$?
}
start_attacker_listening() {
  : >"$work/heard"
  chmod 666 "$work/heard"
  "${as_attacker[@]}" /usr/bin/python3 "$work/attacker.py" listen "$1" "$work/heard" \
    >"$work/attacker.log" 2>&1 &
  attacker_pid=$!
  helpers+=("$attacker_pid")
  wait_until 50 test -S "$1" || fail "the attacker could not listen at $1: $(cat "$work/attacker.log")"
}
hash32() { sha256sum | cut -c1-32; }

# ---- The old socket: a name anyone could compute from the user id and the folder ----
old_socket="$tmp/dwellmark-$(printf '%s\n%s' "$(id -u "$victim")" "$(readlink -f "$folder")" | hash32)"
start_attacker_listening "$old_socket"
start_victim_tracker XDG_RUNTIME_DIR="$runtime" || exit 1
open_xterm "squatters front window"
wait_until 100 has_window_titled "squatters front window" || fail "no other window"
front=$(window_titled "squatters front window")
xdotool windowactivate --sync "$front" 2>/dev/null
victim_later_start XDG_RUNTIME_DIR="$runtime"
[ "$later_rc" = 0 ] || fail "--find ended with $later_rc: $(cat "$work/later.log")"
[ -s "$work/heard" ] && fail "the squatter at the old socket received: $(tr -d '\0' <"$work/heard")"
wait_until 50 active_is "$win" || fail "--find did not reach the victim's tracker"

# ---- A connection from another user is not served ----
new_socket="$runtime/dwellmark-$(printf '%s' "$(stat -c '%d:%i' "$folder")" | hash32)"
[ -S "$new_socket" ] || fail "no socket in the private runtime folder: $(ls -la "$runtime")"
xdotool windowactivate --sync "$front" 2>/dev/null
wait_until 30 active_is "$front" || fail "the other window did not come to the front"
# Root may enter any folder: it stands for any other user who got to the socket.
reply=$(timeout 15 /usr/bin/python3 "$work/attacker.py" show "$new_socket")
[ "$reply" = closed ] || fail "the tracker answered another user's request: $reply"
active_is "$win" && fail "another user's request brought the window forward"
stop_victim_tracker
kill "$attacker_pid" 2>/dev/null
rm -f "$old_socket"

# ---- No runtime folder, and another user's folder where the tracker's own would be ----
squat="$tmp/dwellmark-$(id -u "$victim")"
"${as_attacker[@]}" mkdir -m 777 "$squat"
start_attacker_listening "$squat/dwellmark-$(printf '%s' "$(stat -c '%d:%i' "$folder")" | hash32)"
start_victim_tracker || exit 1
wait_until 50 grep -q "cannot reach this one.*$squat.*belongs to another user" "$work/tracker.log" ||
  fail "the tracker did not say it cannot listen: $(cat "$work/tracker.log")"
victim_later_start
[ "$later_rc" = 1 ] || fail "--find with no way to the tracker ended with $later_rc"
grep -q "$squat" "$work/later.log" || fail "--find did not say why: $(cat "$work/later.log")"
[ -s "$work/heard" ] && fail "the squatter's folder received: $(tr -d '\0' <"$work/heard")"
stop_victim_tracker
kill "$attacker_pid" 2>/dev/null

# ---- Another user's lock file: free when no process holds it, else refused at once ----
lock="$folder/dwellmark.lock"
printf '4000000\ndwellmark\nhost\n' >"$lock"
chown "$attacker:" "$lock"
chmod 644 "$lock"
start_victim_tracker XDG_RUNTIME_DIR="$runtime" || exit 1
stop_victim_tracker
printf 'anything\n' >"$lock"
chown "$attacker:" "$lock"
chmod 600 "$lock"
"${as_victim[@]}" "${victim_env[@]}" XDG_RUNTIME_DIR="$runtime" timeout 15 "$program" \
  >"$work/refused.log" 2>&1 &
refused=$!
helpers+=("$refused")
# Well within the ten seconds a start waits for a running tracker to answer.
if wait_until 50 not_running "$refused"; then
  wait "$refused"
  code=$?
  [ "$code" = 1 ] || fail "a start on another user's unreadable lock ended with $code"
  grep -q "$lock.*belongs to another user" "$work/refused.log" ||
    fail "a start on another user's lock said: $(cat "$work/refused.log")"
else
  fail "a start on another user's unreadable lock still waits"
fi

desktop_test_finish "single instance against other users: no request reaches a squatter, foreign connections and locks refused"
