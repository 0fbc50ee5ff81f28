#!/usr/bin/env bash
# The real program against data files that someone or something else left: a FIFO where a data
# file should be does not hang the start-up, and a signal during the start-up ends the program
# at once without writing; a read-only history file is not replaced and, at a session end, the
# failure goes to standard error instead of a box that would hold the session; the temporary
# file of a killed save is removed at start-up. Runs inside with-desktop-session; each case uses
# its own copy of the program in a fresh folder.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin hostile-files

# The folder's entries, one a line, sorted.
# The lock of a run that a signal ends stays behind (the next start takes it over): it is no
# file the program wrote its data to.
entries() { (cd "$1" && ls -A | grep -vx 'dwellmark.lock' | LC_ALL=C sort); }

# Waits for program $1 to end; fails unless it does within $2 tenths of a second. Sets $code.
expect_ends_within() {
  local tenths=$2 what=$3
  code=
  if ! wait_until "$tenths" not_running "$1"; then
    fail "$what: the program is still running"
    kill -9 "$1" 2>/dev/null
  fi
  wait "$1"
  code=$?
}

# A FIFO in place of windows.txt: the start-up says so in a box instead of hanging, and SIGTERM
# while that box is up ends the program at once, with the folder as it was.
folder="$work/fifo"
copy_program "$folder"
mkfifo "$folder/windows.txt"
before=$(entries "$folder")
launch_program "$folder" "$folder.log"
if wait_until 200 has_program_window "$pid"; then
  kill -s TERM "$pid"
  expect_ends_within "$pid" 30 "SIGTERM during the start-up"
  # Ended by the signal itself (128 + 15), as before its handler was set up, not by a crash.
  [ "$code" -eq 143 ] || fail "SIGTERM during the start-up: exit code $code"
  [ -p "$folder/windows.txt" ] || fail "FIFO: windows.txt is no longer the FIFO"
  [ "$(entries "$folder")" = "$before" ] ||
    fail "SIGTERM during the start-up wrote files: $(entries "$folder" | tr '\n' ' ')"
else
  fail "FIFO: the start-up hung (no window, no message)"
  kill -9 "$pid" 2>/dev/null
fi

# A history file of the wrong shape: the start-up says so in a box; SIGTERM while it is up ends
# the program at once, and nothing is written.
folder="$work/startup-box"
copy_program "$folder"
printf 'A | a\r\n1\r\n' >"$folder/windows.txt"
launch_program "$folder" "$folder.log"
if wait_until 200 has_program_window "$pid"; then
  kill -s TERM "$pid"
  expect_ends_within "$pid" 30 "SIGTERM while the start-up shows a box"
  [ "$code" -eq 143 ] || fail "SIGTERM while the start-up shows a box: exit code $code"
  for name in applications.txt temppointwindows.txt windowpoints.txt dwellmark.ini; do
    [ ! -e "$folder/$name" ] || fail "SIGTERM during the start-up wrote $name"
  done
else
  fail "startup-box: no window appeared"
fi

# A read-only settings file: SIGTERM once running ends the program with the failure on
# standard error, without waiting for anyone to answer a box.
folder="$work/readonly-settings"
copy_program "$folder"
printf '[MainSettings]\r\nSortBy=2\r\n' >"$folder/dwellmark.ini"
chmod 0444 "$folder/dwellmark.ini"
launch_program "$folder" "$folder.log"
if wait_until 200 has_program_window "$pid"; then
  sleep 4
  kill -s TERM "$pid"
  expect_ends_within "$pid" 100 "SIGTERM with a read-only settings file"
  [ "$code" -eq 0 ] || fail "SIGTERM with a read-only settings file: exit code $code"
  grep -qF "Dwellmark: Unable to write to $folder/dwellmark.ini" "$folder.log" ||
    fail "the settings failure was not on standard error: $(cat "$folder.log")"
  [ "$(cat "$folder/dwellmark.ini")" = "$(printf '[MainSettings]\r\nSortBy=2\r\n')" ] ||
    fail "the read-only settings file changed"
else
  fail "readonly-settings: no window appeared"
fi

# A read-only windows.txt and a leftover temporary file of a killed save; SIGTERM once running.
folder="$work/readonly"
copy_program "$folder"
printf 'Old | x\r\n5\r\n09:00\r\n' >"$folder/windows.txt"
chmod 0444 "$folder/windows.txt"
sh -c 'exit 0' &
dead=$!
wait "$dead"
leftover="$folder/windows.txt.~tmp$dead-0"
head -c 100000 /dev/zero >"$leftover"
launch_program "$folder" "$folder.log"
if wait_until 200 has_program_window "$pid"; then
  [ ! -e "$leftover" ] || fail "the leftover temporary file is still there"
  sleep 4  # a tick, so that there is something to save
  kill -s TERM "$pid"
  expect_ends_within "$pid" 100 "SIGTERM with a read-only windows.txt"
  [ "$code" -eq 0 ] || fail "SIGTERM with a read-only windows.txt: exit code $code"
  [ "$(cat "$folder/windows.txt")" = "$(printf 'Old | x\r\n5\r\n09:00\r\n')" ] ||
    fail "the read-only windows.txt was replaced"
  grep -qF "Dwellmark: Cannot write file \"$folder/windows.txt\". Permission denied" "$folder.log" ||
    fail "the failure was not on standard error: $(cat "$folder.log")"
else
  fail "read-only: no window appeared"
  cat "$folder.log" >&2
fi

desktop_test_finish "all hostile-file cases passed"
