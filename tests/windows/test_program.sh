#!/usr/bin/env bash
# The cross-built program under Wine, as a Windows user meets it: the portable folder starts,
# shows its window titled "Dwellmark", a second start hands its request to the first and ends,
# and a close (WM_CLOSE, as Windows' own taskkill sends it) writes the history beside
# dwellmark.exe in the program's formats. Then the installer installs silently for the user
# alone, the installed program starts and saves beside itself, and the uninstaller removes the
# program and leaves the user's data. Runs inside tests/windows/with-wine-session.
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
notepad_of() { xdotool search --all --onlyvisible --name "^$1 - Notepad\$" 2>/dev/null | head -n1; }
has_notepad() { [ -n "$(notepad_of "$1")" ]; }
# The X input focus is what Wine takes for the window in front (no window manager here).
in_front() { xdotool windowfocus --sync "$(notepad_of "$1")" 2>/dev/null; }
start_program "$tracking" "$work/tracking.log"
if ! wait_until 600 has_main_window; then
  fail "tracking: no window appeared: $(cat "$work/tracking.log")"
else
  # One notepad at a time: a new window comes to the front by itself, and the X focus is
  # given to it again each second in case another window took it.
  for name in alpha "beta 日本"; do
    : >"$work/$name.txt"
    wine notepad "$(winepath -w "$work/$name.txt")" >/dev/null 2>&1 &
    notepad_pid=$!
    helpers+=("$notepad_pid")
    if wait_until 600 has_notepad "$name.txt"; then
      # Three ticks (3 s each): at least one sample however busy the machine.
      for _ in $(seq 9); do in_front "$name.txt"; sleep 1; done
    else
      fail "tracking: notepad $name did not open"
    fi
    wine taskkill /IM notepad.exe >/dev/null 2>&1
    wait_until 300 not_running "$notepad_pid" || fail "tracking: notepad $name did not close"
  done
  close_program || fail "tracking: the program did not end at WM_CLOSE"
  # Lines of file $1 without the UTF-8 mark a file may start with.
  unmarked() { sed '1s/^\xEF\xBB\xBF//' "$1" 2>/dev/null; }
  for name in alpha "beta 日本"; do
    unmarked "$tracking/windows.txt" | grep -qa "^$name.txt - Notepad | notepad.exe"$'\r'"\$" ||
      fail "tracking: $name's notepad is not in windows.txt: $(tr '\r\n' '  ' <"$tracking/windows.txt" 2>&1)"
  done
  unmarked "$tracking/applications.txt" | grep -qai '^notepad.exe .*notepad.exe'$'\r''$' ||
    fail "tracking: notepad is not in applications.txt: $(tr '\r\n' '  ' <"$tracking/applications.txt" 2>&1)"
  # A title outside windows-1252 makes the file UTF-8 with its mark, never question marks.
  [ "$(head -c 3 "$tracking/windows.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "tracking: windows.txt holds a title outside the code page but has no UTF-8 mark"
  grep -qa '?' "$tracking/windows.txt" &&
    fail "tracking: windows.txt has question marks: $(tr '\r\n' '  ' <"$tracking/windows.txt")"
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
      close_program || fail "the installed program did not end at WM_CLOSE"
      check_saved "$installed" "installed"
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
