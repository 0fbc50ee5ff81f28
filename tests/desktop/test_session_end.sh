#!/usr/bin/env bash
# The real program, told to end in each way a Linux desktop tells it, writes every data file
# first: SIGTERM, SIGHUP, the window manager's close, and logind's PrepareForShutdown (saved
# while its delay inhibitor holds the shutdown, which is released afterwards: the program's own
# system calls, traced, show every file in place before the inhibitor's pipe is closed). Runs inside
# with-desktop-session; each case uses its own copy of the program in a fresh folder, so the
# data files land there.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin session-end

data_files=(windows.txt applications.txt temppointwindows.txt windowpoints.txt dwellmark.ini)

# Starts a copy of the program in folder $1; sets $pid.
start_program() {
  copy_program "$1"
  launch_program "$1" "$1.log"
  if ! wait_until 200 has_program_window "$pid"; then
    fail "$1: no window appeared"
    cat "$1.log" >&2
    return 1
  fi
  # Two ticks, so that the history holds the window in front.
  sleep 7
}

# Every data file is in folder $1, and the history holds what was in front.
expect_saved() {
  local folder=$1 what=$2
  for name in "${data_files[@]}"; do
    [ -f "$folder/$name" ] || fail "$what: $name was not written"
  done
  [ -s "$folder/windows.txt" ] || fail "$what: windows.txt holds no history"
  grep -q '^\[Points\]' "$folder/dwellmark.ini" 2>/dev/null || fail "$what: settings incomplete"
}

# Waits for program $1 to end and checks that it ended on its own with exit code 0.
expect_ended() {
  local what=$2
  if ! wait_until 300 not_running "$1"; then
    fail "$what: the program is still running"
    kill -9 "$1" 2>/dev/null
  fi
  wait "$1"
  local code=$?
  [ "$code" -eq 0 ] || fail "$what: exit code $code"
}

for signal in TERM HUP; do
  folder="$work/sig$signal"
  start_program "$folder" || continue
  kill -s "$signal" "$pid"
  expect_ended "$pid" "SIG$signal"
  expect_saved "$folder" "SIG$signal"
done

# A windows.txt the user made read-only (as the README allows) is kept as it was and stops none
# of the other files; what was not saved is said on standard error.
folder="$work/readonly"
mkdir -p "$folder"
printf 'Old | old\r\n5\r\n08:00\r\n' >"$folder/windows.txt"
chmod 444 "$folder/windows.txt"
kept=$(sha256sum <"$folder/windows.txt")
if start_program "$folder"; then
  kill -s TERM "$pid"
  expect_ended "$pid" "read-only windows.txt"
  [ "$(sha256sum <"$folder/windows.txt")" = "$kept" ] ||
    fail "read-only windows.txt: the file was replaced"
  for name in "${data_files[@]}"; do
    [ "$name" = windows.txt ] || [ -f "$folder/$name" ] ||
      fail "read-only windows.txt: $name was not written"
  done
  [ -s "$folder/applications.txt" ] || fail "read-only windows.txt: applications.txt is empty"
  grep -q '^\[Points\]' "$folder/dwellmark.ini" 2>/dev/null ||
    fail "read-only windows.txt: settings incomplete"
  grep -qF "Dwellmark: Cannot write file \"$folder/windows.txt\"" "$folder.log" ||
    fail "read-only windows.txt: the failure was not said: $(cat "$folder.log")"
fi

# The window manager's close button.
folder="$work/wmclose"
if start_program "$folder"; then
  close_window "$(program_window_of "$pid")"
  expect_ended "$pid" "window close"
  expect_saved "$folder" "window close"
fi

# logind on a private system bus.
bus_address_file="$work/system-bus"
dbus-daemon --config-file=/usr/share/dbus-1/session.conf --nofork --print-address=3 \
  3>"$bus_address_file" 2>"$work/dbus.log" &
helpers+=($!)
wait_until 100 test -s "$bus_address_file" || fail "private system bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS
DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$bus_address_file")
/usr/bin/python3 -m dbusmock --system --template logind >"$work/logind.log" 2>&1 &
logind_pid=$!
helpers+=("$logind_pid")
logind() {
  gdbus call --system -d org.freedesktop.login1 -o /org/freedesktop/login1 "$@"
}
inhibitors() { logind -m org.freedesktop.login1.Manager.ListInhibitors 2>/dev/null; }
held() { inhibitors | grep -qF "('shutdown', 'Dwellmark', 'Saving settings...', 'delay'"; }
not_held() { inhibitors | grep -q '^(@a(ssssuu) \[\],)$'; }
prepare_for_shutdown() {
  logind -m org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Manager \
    PrepareForShutdown b "[<$1>]" >/dev/null
}
wait_until 100 not_held || fail "the logind stand-in did not start: $(cat "$work/logind.log")"

# The pipe that is the program's inhibitor: logind (here its stand-in, process $1) keeps the
# end it reads, the program (process $2) the one it writes; prints "pipe:[inode]".
inhibitor_pipe() {
  comm -12 <(pipes_of "$1" 0) <(pipes_of "$2" 1) | head -n1
}
# The pipes process $1 holds open for reading (with $2 = 0) or for writing (1).
pipes_of() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    [ "$(awk '/^flags:/ { print substr($2, length($2)) % 2 }' "/proc/$1/fdinfo/${fd##*/}" 2>/dev/null)" = "$2" ] &&
      readlink "$fd"
  done 2>/dev/null | grep '^pipe:' | sort -u
}

# Every data file in trace $1 was put in place (renamed over its name) before the pipe $2 was
# closed: the order of one thread's system calls, which no polling can get wrong.
expect_written_before_release() {
  local trace=$1 pipe=$2 name released renamed
  released=$(grep -n ' close(' "$trace" | grep -F "<$pipe>)" | tail -n1 | cut -d: -f1)
  if [ -z "$released" ]; then
    fail "logind: the trace shows no release of the inhibitor ($pipe)"
    cat "$work/strace.log" >&2
    tail -n 20 "$trace" >&2
    return
  fi
  for name in "${data_files[@]}"; do
    renamed=$(grep -n ' rename' "$trace" | grep -F ", \"$folder/$name\")" | head -n1 | cut -d: -f1)
    if [ -z "$renamed" ]; then
      fail "logind: the trace shows no write of $name"
    elif [ "$renamed" -gt "$released" ]; then
      fail "logind: $name was written after the inhibitor was released"
    fi
  done
}

folder="$work/logind"
if start_program "$folder"; then
  wait_until 100 held || fail "logind: no delay inhibitor while running: $(inhibitors)"
  for name in "${data_files[@]}"; do
    [ ! -e "$folder/$name" ] || fail "logind: $name written before the shutdown"
  done
  pipe=$(inhibitor_pipe "$logind_pid" "$pid")
  [ -n "$pipe" ] || fail "logind: no pipe shared with the logind stand-in"
  # Watch the program's renames and closes, with the file or pipe each names.
  strace -f -qq -y -e trace=rename,renameat,renameat2,close -o "$work/trace" \
    -p "$pid" 2>"$work/strace.log" &
  tracer=$!
  helpers+=("$tracer")
  sleep 1
  prepare_for_shutdown true
  if wait_until 100 not_held; then
    expect_saved "$folder" "PrepareForShutdown"
    kill "$tracer"
    wait "$tracer" 2>/dev/null
    [ -n "$pipe" ] && expect_written_before_release "$work/trace" "$pipe"
  else
    fail "logind: the inhibitor was not released: $(inhibitors)"
  fi
  running "$pid" || fail "logind: the program ended before the system did"
  # A cancelled shutdown: the program waits for the next one again.
  prepare_for_shutdown false
  wait_until 100 held || fail "logind: the inhibitor was not taken again: $(inhibitors)"
  kill -s TERM "$pid"
  expect_ended "$pid" "SIGTERM after a cancelled shutdown"
  not_held || fail "logind: the inhibitor outlived the program"
fi

desktop_test_finish "all session-end cases passed"
