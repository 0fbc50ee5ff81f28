#!/usr/bin/env bash
# The cross-built program under Wine, as a Windows user meets it: the portable folder starts,
# shows its window titled "Dwellmark", a second start hands its request to the first and ends,
# "Start with Windows automatically" ticked and unticked by keyboard writes and removes the Run
# value, Ctrl+Alt+F brings the window forward from behind a notepad and from minimized, and a
# close (WM_CLOSE, as Windows' own taskkill sends it) writes the history beside dwellmark.exe in
# the program's formats. Notepads in front in turn are tracked; the session-end query saves the
# history while the program runs on. Then the installer installs silently for the user alone,
# the installed program tracks a notepad and saves beside itself, and the uninstaller removes
# the program and leaves the user's data. Runs inside tests/windows/with-wine-session.
# Usage: tests/windows/test_program.sh [build-windows folder]
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-windows}
program_dir=$build/dwellmark
failures=0
helpers=()
work=$(mktemp -d)
cleanup() {
  local helper
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
# Nothing of the Wine prefix's menus reaches the machine's own desktop.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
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

# Asks Wine's desktop what X cannot tell (tests/windows/window_probe.cpp).
probe() { "$root/tests/windows/run-under-wine" "$build/tests/window_probe.exe" "$@"; }
in_front_is() { [ "$(probe front 2>/dev/null | tr -d '\r')" = "$1" ]; }

main_window() { xdotool search --all --onlyvisible --name '^Dwellmark$' 2>/dev/null | head -n1; }
has_main_window() { [ -n "$(main_window)" ]; }
running() { kill -0 "$1" 2>/dev/null; }
not_running() { ! running "$1"; }
missing() { [ ! -e "$1" ]; }

# The count of entry $2 in the history file $1 (the line after its key), CR LF lines.
count_of() {
  awk -v key="$2" 'BEGIN { RS = "\r\n" } found { print; exit } $0 == key { found = 1 }' "$1"
}

# A history the program must load and save again: an hour of earlier work.
seed_history() {
  printf 'Earlier Work | editor\r\n1200\r\n08:30\r\n' >"$1/windows.txt"
  printf 'editor C:\\Tools\\editor.exe\r\n1200\r\n08:30\r\n' >"$1/applications.txt"
}

# Starts dwellmark.exe of folder $1 with output in $2; sets $pid (the Wine process).
start_program() {
  wine "$1/dwellmark.exe" >"$2" 2>&1 &
  pid=$!
  helpers+=("$pid")
}

# Closes every window of the program as Windows does at a user's close (WM_CLOSE), and waits
# for it to end.
close_program() {
  wine taskkill /IM dwellmark.exe >>"$work/taskkill.log" 2>&1
  wait_until 600 not_running "$pid"
}

notepad_of() { xdotool search --all --onlyvisible --name "^$1 - Notepad\$" 2>/dev/null | head -n1; }
has_notepad() { [ -n "$(notepad_of "$1")" ]; }
# The X input focus is what Wine takes for the window in front (no window manager here).
in_front() { xdotool windowfocus --sync "$(notepad_of "$1")" 2>/dev/null; }

# Opens a notepad on $work/$1.txt and waits for its window; sets $notepad_pid.
open_notepad() {
  : >"$work/$1.txt"
  wine notepad "$(winepath -w "$work/$1.txt")" >/dev/null 2>&1 &
  notepad_pid=$!
  helpers+=("$notepad_pid")
  wait_until 600 has_notepad "$1.txt" || fail "notepad $1 did not open"
}

close_notepad() {
  wine taskkill /IM notepad.exe >/dev/null 2>&1
  wait_until 300 not_running "$notepad_pid" || fail "notepad $1 did not close"
}

# A notepad on $work/$1.txt in front of everything for three ticks (3 s each: at least one
# sample however busy the machine). A new window comes to the front by itself, and the X focus
# is given to it again each second in case another window took it.
track_notepad() {
  open_notepad "$1"
  if has_notepad "$1.txt"; then
    for _ in $(seq 9); do in_front "$1.txt"; sleep 1; done
  fi
  close_notepad "$1"
}

# Lines of file $1 without the UTF-8 mark a file may start with.
unmarked() { sed '1s/^\xEF\xBB\xBF//' "$1" 2>/dev/null; }

# Checks that the history in folder $1 charges notepad $2's window, under its title and
# notepad's image, and notepad itself.
check_notepad_charged() {
  local folder=$1 name=$2 what=$3
  unmarked "$folder/windows.txt" | grep -qa "^$name.txt - Notepad | notepad.exe"$'\r'"\$" ||
    fail "$what: $name's notepad is not in windows.txt: $(tr '\r\n' '  ' <"$folder/windows.txt" 2>&1)"
  unmarked "$folder/applications.txt" | grep -qai '^notepad.exe .*notepad.exe'$'\r''$' ||
    fail "$what: notepad is not in applications.txt: $(tr '\r\n' '  ' <"$folder/applications.txt" 2>&1)"
}

# Checks that folder $1 holds the seeded hour, saved back by the program in its own format.
check_saved() {
  local folder=$1 what=$2
  [ "$(count_of "$folder/windows.txt" "Earlier Work | editor")" = 1200 ] ||
    fail "$what: windows.txt lost the earlier hour: $(od -c "$folder/windows.txt" 2>&1 | head -5)"
  [ "$(count_of "$folder/applications.txt" 'editor C:\Tools\editor.exe')" = 1200 ] ||
    fail "$what: applications.txt lost the earlier hour: $(od -c "$folder/applications.txt" 2>&1 | head -5)"
  # CR LF lines only: a write in text mode would turn each into CR CR LF.
  if grep -q $'\r\r' "$folder/windows.txt" "$folder/applications.txt"; then
    fail "$what: the history has doubled line ends"
  fi
  [ -f "$folder/dwellmark.ini" ] || fail "$what: no settings file dwellmark.ini beside the program"
}

# ---- What Explorer shows of the program -------------------------------------------------------
# Its icon, its version information and its manifest, read from the built file as Explorer
# reads them.
resources=$(probe resources "$(winepath -w "$program_dir/dwellmark.exe")" 2>&1 | tr -d '\r')
for expected in "icon" "ProductName: Dwellmark" "FileDescription: Dwellmark time tracker" \
  "manifest: Windows 10 and 11" "manifest: long paths"; do
  grep -qxF "$expected" <<<"$resources" || fail "resources: no \"$expected\" in: $resources"
done
grep -qx "ProductVersion: [0-9][0-9.]*" <<<"$resources" || fail "resources: no version in: $resources"

# ---- The portable folder ----------------------------------------------------------------------
for file in dwellmark.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll libstdc++-6.dll \
  libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll Sounds/defaultchime.wav \
  Sounds/poswindowsound.wav Sounds/negwindowsound.wav; do
  [ -f "$program_dir/$file" ] || fail "the program folder lacks $file"
done
portable="$work/Portable Dwellmark"
mkdir -p "$portable"
cp -r "$program_dir/." "$portable/"
rm -f "$portable"/*.txt "$portable"/*.ini
seed_history "$portable"
start_program "$portable" "$work/portable.log"
if ! wait_until 600 has_main_window; then
  fail "no window titled Dwellmark appeared: $(cat "$work/portable.log")"
else
  first=$(main_window)
  # A second start finds the first through the data folder's lock and its local server, hands
  # over its request and ends with success; one that did not reach it would say so and fail.
  if ! timeout 120 wine "$portable/dwellmark.exe" --show >"$work/second.log" 2>&1; then
    fail "the second start did not reach the first: $(cat "$work/second.log")"
  fi
  running "$pid" || fail "the first start ended when the second came"
  [ "$(main_window)" = "$first" ] || fail "the second start showed a window of its own"

  # "Start with Windows automatically", ticked and unticked as a user does from the keyboard:
  # Alt+S for the Settings page, Alt+I for the box. The value is the program's own path as
  # Windows writes it, quoted for the blank in the folder's name.
  run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
  run_value() {
    wine reg query "$run_key" /v Dwellmark 2>/dev/null | tr -d '\r' |
      sed -n 's/^ *Dwellmark *REG_SZ *//p'
  }
  quoted_program="\"$(winepath -w "$portable/dwellmark.exe")\""
  run_value_is_program() { [ "$(run_value)" = "$quoted_program" ]; }
  no_run_value() { [ -z "$(run_value)" ]; }
  no_run_value || fail "a Run value was there before the box was ticked: $(run_value)"
  xdotool windowfocus --sync "$first" key alt+s key alt+i
  wait_until 300 run_value_is_program ||
    fail "ticking the box did not write $quoted_program as the Run value: '$(run_value)'"
  xdotool windowfocus --sync "$first" key alt+i
  wait_until 300 no_run_value || fail "unticking the box left the Run value: '$(run_value)'"

  # Ctrl+Alt+F anywhere on the desktop: Dwellmark comes in front of the notepad that has the
  # focus, whether it was behind it or minimized.
  main_is_minimized() { probe iconic Dwellmark || ! has_main_window; }
  main_in_front_restored() { in_front_is Dwellmark && ! main_is_minimized; }
  open_notepad hotkey
  for state in behind minimized; do
    if [ "$state" = minimized ]; then
      probe minimize Dwellmark
      wait_until 300 main_is_minimized || fail "hotkey: the window could not be minimized"
    fi
    in_front hotkey.txt
    wait_until 300 in_front_is "hotkey.txt - Notepad" ||
      fail "hotkey: the notepad did not come in front (in front: $(probe front))"
    xdotool key ctrl+alt+f
    wait_until 300 main_in_front_restored ||
      fail "hotkey: Ctrl+Alt+F did not bring the window $state the notepad forward (in front: $(probe front))"
  done
  close_notepad hotkey

  close_program || fail "the program did not end at WM_CLOSE"
  check_saved "$portable" "portable"
fi

# ---- Tracking Wine windows, from a folder the ANSI code page cannot name ----------------------
# Two notepads in front in turn: each is charged under its title and notepad's image, and the
# history lands in the folder itself; the folder's name and one title hold characters outside
# windows-1252.
tracking="$work/Klänge 日本"
mkdir -p "$tracking"
cp -r "$program_dir/." "$tracking/"
rm -f "$tracking"/*.txt "$tracking"/*.ini
start_program "$tracking" "$work/tracking.log"
if ! wait_until 600 has_main_window; then
  fail "tracking: no window appeared: $(cat "$work/tracking.log")"
else
  # One notepad at a time.
  for name in alpha "beta 日本"; do track_notepad "$name"; done
  close_program || fail "tracking: the program did not end at WM_CLOSE"
  for name in alpha "beta 日本"; do check_notepad_charged "$tracking" "$name" tracking; done
  # A title outside windows-1252 makes the file UTF-8 with its mark, never question marks.
  [ "$(head -c 3 "$tracking/windows.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "tracking: windows.txt holds a title outside the code page but has no UTF-8 mark"
  grep -qa '?' "$tracking/windows.txt" &&
    fail "tracking: windows.txt has question marks: $(tr '\r\n' '  ' <"$tracking/windows.txt")"
fi

# ---- The end of the session -------------------------------------------------------------------
# The system asks every window of the program whether the session may end. The program says
# yes at once and saves while it answers (no box, no wait for a user): when another program
# then calls the end off, the history is on disk and the program tracks on; at the real end it
# saves again before Windows ends it (Wine does not, so the test does).
ending="$work/Session End"
mkdir -p "$ending"
cp -r "$program_dir/." "$ending/"
rm -f "$ending"/*.txt "$ending"/*.ini
seed_history "$ending"
start_program "$ending" "$work/ending.log"
if ! wait_until 600 has_main_window; then
  fail "session end: no window appeared: $(cat "$work/ending.log")"
else
  track_notepad before
  probe cancelled-end-session Dwellmark >"$work/query.log" 2>&1 ||
    fail "session end: the query was not answered with yes in time: $(cat "$work/query.log")"
  running "$pid" || fail "session end: the program ended at a session end that was called off"
  check_saved "$ending" "session end (called off)"
  check_notepad_charged "$ending" before "session end (called off)"
  # Tracking goes on, and the program still answers a second start.
  timeout 120 wine "$ending/dwellmark.exe" --show >"$work/after-query.log" 2>&1 ||
    fail "session end: the program no longer answers after the query: $(cat "$work/after-query.log")"
  track_notepad after
  probe end-session Dwellmark >"$work/end.log" 2>&1 ||
    fail "session end: the real end was not answered with yes in time: $(cat "$work/end.log")"
  running "$pid" && wine taskkill /F /IM dwellmark.exe >>"$work/taskkill.log" 2>&1
  wait_until 600 not_running "$pid" || fail "session end: the program could not be ended"
  check_saved "$ending" "session end"
  check_notepad_charged "$ending" after "session end"
fi

# A data file that turns read-only between the query and the end: the end saves no second
# time and asks nothing (a box there would hold up the logout), and the program ends.
readonly_end="$work/Read-only End"
mkdir -p "$readonly_end"
cp -r "$program_dir/." "$readonly_end/"
rm -f "$readonly_end"/*.txt "$readonly_end"/*.ini
seed_history "$readonly_end"
start_program "$readonly_end" "$work/readonly-end.log"
if ! wait_until 600 has_main_window; then
  fail "read-only end: no window appeared: $(cat "$work/readonly-end.log")"
else
  track_notepad before
  probe end-session Dwellmark "$(winepath -w "$readonly_end/windows.txt")" >"$work/ro-end.log" 2>&1 ||
    fail "read-only end: the end was not answered with yes in time: $(cat "$work/ro-end.log")"
  # Five seconds, as Windows waits before it shows the program holding up the logout.
  wait_until 50 not_running "$pid" ||
    fail "read-only end: the program did not end within five seconds of the end of the session"
  running "$pid" && wine taskkill /F /IM dwellmark.exe >>"$work/taskkill.log" 2>&1
  wait_until 600 not_running "$pid" || fail "read-only end: the program could not be ended"
  check_saved "$readonly_end" "read-only end"
fi

# ---- The installer ----------------------------------------------------------------------------
setup=$(ls "$build"/dwellmark-*-win64-setup.exe 2>/dev/null | head -n1)
if [ -z "$setup" ]; then
  fail "no installer in $build (scripts/package-windows makes it)"
else
  local_app_data=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')")
  installed="$local_app_data/Programs/Dwellmark"
  start_menu=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
  start_menu="$start_menu/Microsoft/Windows/Start Menu/Programs"
  timeout 300 wine "$setup" /S >"$work/setup.log" 2>&1 || fail "the installer failed: $(cat "$work/setup.log")"
  [ -f "$installed/dwellmark.exe" ] || fail "nothing was installed in $installed"
  [ -f "$installed/platforms/qwindows.dll" ] || fail "the installed program lacks platforms/qwindows.dll"
  [ -f "$start_menu/Dwellmark.lnk" ] || fail "no Start-menu entry in $start_menu"
  if [ -f "$installed/dwellmark.exe" ]; then
    seed_history "$installed"
    start_program "$installed" "$work/installed.log"
    if wait_until 600 has_main_window; then
      track_notepad installed
      close_program || fail "the installed program did not end at WM_CLOSE"
      check_saved "$installed" "installed"
      check_notepad_charged "$installed" installed "installed"
    else
      fail "the installed program showed no window: $(cat "$work/installed.log")"
    fi
    # The uninstaller runs from a copy of itself in the temporary folder: wait for its work.
    timeout 300 wine "$installed/Uninstall Dwellmark.exe" /S >"$work/uninstall.log" 2>&1 ||
      fail "the uninstaller failed: $(cat "$work/uninstall.log")"
    wait_until 600 missing "$installed/Uninstall Dwellmark.exe" ||
      fail "the uninstaller did not finish"
    for file in dwellmark.exe Qt6Core.dll platforms Sounds; do
      [ -e "$installed/$file" ] && fail "the uninstaller left $file"
    done
    wait_until 300 missing "$start_menu/Dwellmark.lnk" || fail "the uninstaller left the Start-menu entry"
    for file in windows.txt applications.txt dwellmark.ini; do
      [ -f "$installed/$file" ] || fail "the uninstaller removed the user's $file"
    done
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "windows program: all checks passed"
