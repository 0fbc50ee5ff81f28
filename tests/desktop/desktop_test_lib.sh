# SPDX-License-Identifier: GPL-3.0-or-later
# The plumbing every desktop test script shares: a private work folder that is removed with the
# helper processes when the script ends, failure counting, polling, and finding and starting the
# real program. Sourced (never run) by the test_*.sh scripts, which run inside
# with-desktop-session; it only defines things until desktop_test_begin is called.

# Creates the work folder /tmp/dwellmark-$1.XXXXXX as $work and arranges for it and every pid in
# $helpers to go when the script exits. Sets $program_dir from DWELLMARK_PROGRAM_DIR (the build's
# program folder) and stops the script at once when that is not given.
desktop_test_begin() {
  program_dir="${DWELLMARK_PROGRAM_DIR:?}"
  work=$(mktemp -d "/tmp/dwellmark-$1.XXXXXX")
  helpers=()
  failures=0
  trap desktop_test_cleanup EXIT
}

# Stops the helpers and removes the work folder. A helper that is no child of this shell (a
# program started through a launcher) cannot be waited for, so it gets up to 5 s to end.
desktop_test_cleanup() {
  local helper
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null; done
  for helper in "${helpers[@]}"; do wait "$helper" 2>/dev/null; done
  for helper in "${helpers[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$helper" 2>/dev/null || break
      sleep 0.1
    done
  done
  rm -rf "$work"
}

# Records a failed check and goes on, so that one run reports every check that fails.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends the script: exit code 1 after any failed check, else $1 is printed and the code is 0.
desktop_test_finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "$1"
  exit 0
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# ---- The program --------------------------------------------------------------------------------

# Copies the built program into folder $1 (created if need be), so that its data files, which
# it keeps beside itself, land there and not in the build.
copy_program() {
  mkdir -p "$1"
  cp "$program_dir/dwellmark" "$1/dwellmark"
}

# Starts the program in folder $1 in the background with its output in file $2; the NAME=VALUE
# words after that are added to its environment. Sets $pid and makes it a helper.
launch_program() {
  local folder=$1 log=$2
  shift 2
  env "$@" "$folder/dwellmark" >"$log" 2>&1 &
  pid=$!
  helpers+=("$pid")
}

# The main window is the managed top-level window titled exactly "Dwellmark" (the tray icon's
# window carries the same name but is no client of the window manager); prints its id.
main_window() {
  local id
  id=$(wmctrl -l | awk '{ t = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", t); if (t == "Dwellmark") print $1 }' | head -n1)
  [ -n "$id" ] && printf '%d\n' "$id"
}
has_main_window() { [ -n "$(main_window)" ]; }

# The window titled "Dwellmark" of process $1, for tests that run several programs at a time.
program_window_of() { xdotool search --all --pid "$1" --name '^Dwellmark$' 2>/dev/null | head -n1; }
has_program_window() { [ -n "$(program_window_of "$1")" ]; }

running() { kill -0 "$1" 2>/dev/null; }
not_running() { ! running "$1"; }
# Whether the window manager has taken window $1 on (it is in the root window's client list):
# a request to close a window it does not manage yet is dropped.
managed() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiw "$(printf '0x%x' "$1")"; }
# Asks the window manager to close window $1 once it manages it, as a click on its close button.
close_window() {
  wait_until 150 managed "$1" || fail "the window manager never took window $1 on"
  wmctrl -i -c "$1"
}

# ---- Other windows --------------------------------------------------------------------------

# Opens an xterm titled $1 that stays 10 minutes, with the xterm options after $1; a helper.
open_xterm() {
  local title=$1
  shift
  xterm -T "$title" "$@" -e sleep 600 &
  helpers+=($!)
}

# The window titled exactly $1 (a regular expression, anchored here); prints its id.
window_titled() { xdotool search --all --name "^$1\$" 2>/dev/null | head -n1; }
has_window_titled() { [ -n "$(window_titled "$1")" ]; }

# ---- Window states (each takes a window id) -------------------------------------------------

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
iconic() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_HIDDEN'; }
above() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_ABOVE'; }

# ---- The tray -----------------------------------------------------------------------------------

parent_of() { xwininfo -children -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4 }'; }

# The tray icon of process $1 whose main window is $2: a viewable window of that process, other
# than the main window, embedded (a few levels down) in a window of the tray host, trayer.
# Prints its id; fails while no such window is docked.
tray_icon_of() {
  local owner=$1 main=$2 trayers w ancestor t
  trayers=$(xdotool search --class trayer 2>/dev/null)
  for w in $(xdotool search --pid "$owner" 2>/dev/null); do
    [ "$w" = "$main" ] && continue
    viewable "$w" || continue
    ancestor=$(parent_of "$w")
    for _ in 1 2 3 4 5 6 7 8; do
      [ -n "$ancestor" ] && [ "$((ancestor))" != 0 ] || break
      for t in $trayers; do
        [ "$((ancestor))" = "$t" ] && echo "$w" && return 0
      done
      ancestor=$(parent_of "$ancestor")
    done
  done
  return 1
}
tray_icon_docked() { [ -n "$(tray_icon_of "$1" "$2")" ]; }
