#!/usr/bin/env bash
# Where the real program keeps its files, and how it starts without a display. A history in a
# program folder the user cannot write is loaded, copied to the user's data folder and saved
# there; a program folder that is another user's is never written, not even by root; with no
# display the program says so in one line; and the autostart entry written from the Settings
# page carries the --data-dir the program was started with. Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
. "$(dirname "$0")/accessibility_lib.sh"
desktop_test_begin data-folder
start_accessibility_bus || exit 1
chmod 711 "$work"
other_id=65534 # nobody

# Ends program $1 with SIGTERM, which saves everything, and waits for it.
end_program() {
  kill -s TERM "$1"
  wait_until 300 not_running "$1" || { fail "the program did not end"; kill -9 "$1"; }
  wait "$1" 2>/dev/null
}

# The files of folder $1, hidden ones too, one a line.
files_in() { ls -A "$1"; }

# Record line 2 (the sample count) of key $2 in the history file $1; empty when missing.
count_of() { { tr -d '\r' <"$1"; } 2>/dev/null | awk -v key="$2" 'found { print; exit } $0 == key { found = 1 }'; }

# A history of an hour in Earlier Work, and settings, in program folder $1.
write_history() {
  printf 'Earlier Work | editor\r\n1200\r\n08:30\r\n' >"$1/windows.txt"
  printf 'editor /usr/bin/editor\r\n1200\r\n08:30\r\n' >"$1/applications.txt"
  printf '[MainSettings]\r\nStartTime=08:00\r\n' >"$1/dwellmark.ini"
}

# ---- No display: one line and exit 1, not Qt's abort ------------------------------------------
expected="dwellmark: no graphical display (DISPLAY or WAYLAND_DISPLAY is not set)"
for platform in "" xcb wayland "wayland;xcb"; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="$platform" \
    "$program_dir/dwellmark" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "no display, platform '$platform': exit $status, not 1"
  [ "$out" = "$expected" ] || fail "no display, platform '$platform': said '$out'"
done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program_dir/dwellmark" -platform xcb 2>&1)
[ "$out" = "$expected" ] || fail "no display, -platform xcb: said '$out'"
# What needs no display still answers.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program_dir/dwellmark" --version 2>&1) ||
  fail "no display: --version failed: $out"
[[ "$out" == "Dwellmark "* ]] || fail "no display: --version said '$out'"
env -u DISPLAY -u WAYLAND_DISPLAY "$program_dir/dwellmark" --help >/dev/null 2>&1 ||
  fail "no display: --help failed"

# ---- A history in a program folder its user cannot write ---------------------------------------
# Run as another, unprivileged user where the test is root; as the test's own user otherwise,
# with the folder made read-only.
folder="$work/readonly"
copy_program "$folder"
write_history "$folder"
home="$work/home"
mkdir -m 700 -p "$home/runtime"
if [ "$(id -u)" -eq 0 ]; then
  chown -R "$other_id:$other_id" "$home"
  as_user=(setpriv --reuid="$other_id" --regid="$other_id" --clear-groups)
else
  chmod 555 "$folder"
  as_user=()
fi
before=$(files_in "$folder")
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
  DISPLAY="$DISPLAY" dbus-run-session -- "$folder/dwellmark" >"$work/readonly.log" 2>&1 &
helpers+=($!)
user_data="$home/.local/share/dwellmark"
if wait_until 200 has_main_window; then
  win=$(main_window)
  pid=$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')
  # Copied at the start, before anything is saved.
  [ "$(count_of "$user_data/windows.txt" "Earlier Work | editor")" = 1200 ] ||
    fail "the history was not copied to $user_data at the start: $(files_in "$user_data" 2>&1 | tr '\n' ' ')"
  cmp -s "$folder/dwellmark.ini" "$user_data/dwellmark.ini" || fail "the settings were not copied"
  close_window "$win"
  wait_until 300 not_running "$pid" || fail "the program did not end when its window was closed"
  # Loaded (the views show the ledger) and saved where it was copied to, the earlier hour in it.
  count=$(count_of "$user_data/windows.txt" "Earlier Work | editor")
  [ "${count:-0}" -ge 1200 ] 2>/dev/null ||
    fail "the saved history lost the earlier hour: $(tr '\r\n' '  ' <"$user_data/windows.txt" 2>&1)"
  [ "$(files_in "$folder")" = "$before" ] || fail "the program folder changed: $(files_in "$folder" | tr '\n' ' ')"
  grep -qa 'Earlier Work' "$folder/windows.txt" || fail "the program folder's history was changed"
else
  fail "no window appeared for the read-only program folder: $(cat "$work/readonly.log")"
fi

# ---- A program folder that is another user's: not written, even by root --------------------------
if [ "$(id -u)" -eq 0 ]; then
  folder="$work/foreign"
  copy_program "$folder"
  chown -R "$other_id:$other_id" "$folder"
  chmod 777 "$folder" # root could write it; it is still not root's
  before=$(files_in "$folder")
  root_home="$work/root-home"
  mkdir -m 700 -p "$root_home"
  launch_program "$folder" "$work/foreign.log" HOME="$root_home" XDG_DATA_HOME= \
    XDG_CONFIG_HOME="$root_home/config" "${accessible_env[@]}"
  # A TERM before the event loop runs ends the program unsaved (there is nothing to keep yet):
  # its pages on the accessibility bus say the loop runs.
  if wait_until 200 has_program_window "$pid" && wait_until 100 has_accessible "$pid" "page tab" "About"; then
    end_program "$pid"
    [ "$(files_in "$folder")" = "$before" ] ||
      fail "root wrote into another user's program folder: $(files_in "$folder" | tr '\n' ' ')"
    [ -f "$root_home/.local/share/dwellmark/windows.txt" ] ||
      fail "root's history is not in its own data folder: $(cat "$work/foreign.log")"
  else
    fail "no window appeared for another user's program folder: $(cat "$work/foreign.log")"
  fi
else
  echo "test_data_folder: another user's program folder is checked only when run as root"
fi

# ---- The autostart entry keeps --data-dir ----------------------------------------------------------
folder="$work/autostart"
copy_program "$folder"
data="$work/my data \$HOME"
mkdir -p "$data"
config="$work/config"
# Named relative to the current folder; the entry must name it absolutely.
(cd "$work" && exec env XDG_CONFIG_HOME="$config" "${accessible_env[@]}" "$folder/dwellmark" \
  --data-dir "my data \$HOME") >"$work/autostart.log" 2>&1 &
pid=$!
helpers+=("$pid")
entry="$config/autostart/dwellmark.desktop"
if wait_until 200 has_program_window "$pid" && wait_until 100 has_accessible "$pid" "page tab" "Settings"; then
  click_accessible "$pid" "page tab" "Settings" || fail "no Settings page to click"
  wait_until 50 click_accessible "$pid" "check box" "Start with Windows automatically" ||
    fail "no start-at-login box to click"
  wait_until 100 test -f "$entry" || fail "checking the box wrote no autostart entry"
  exec_line=$(grep '^Exec=' "$entry")
  [ "$exec_line" = "Exec=\"$folder/dwellmark\" \"--data-dir\" \"$work/my data \\\\\$HOME\"" ] ||
    fail "the entry does not carry the data folder: $exec_line"
  end_program "$pid"
  # Started as a login starts it, the program uses the same data folder.
  rm -f "$data/windows.txt"
  gio launch "$entry" >"$work/launch.log" 2>&1 || fail "gio launch failed: $(cat "$work/launch.log")"
  if wait_until 200 has_main_window; then
    win=$(main_window)
    pid=$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')
    helpers+=("$pid")
    end_program "$pid"
    [ -f "$data/windows.txt" ] || fail "the login start did not keep its history in $data"
  else
    fail "the autostart entry started no window: $(cat "$work/launch.log")"
  fi
else
  fail "no window appeared with --data-dir: $(cat "$work/autostart.log")"
fi

desktop_test_finish "test_data_folder: all passed"
