#!/usr/bin/env bash
# The real program, used as a new user would, does what it says in the small things: Del in the
# rule list deletes the one chosen rule; the dialogs carry their own titles, also in the history
# that samples them; empty sound paths from the settings are no missing files; hexadecimal
# integer text reaches the 32-bit minimum; the chime's time of day follows the locale of the
# environment without a time zone; the hotkey failure box comes over the shown window; and a
# read-only settings file keeps the window open at the close even when nothing changed.
# Controls are found and read through the accessibility bus. Runs inside with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
. "$(dirname "$0")/accessibility_lib.sh"
desktop_test_begin fidelity
start_accessibility_bus || exit 1

# Starts a copy of the program in folder $1 (prepared by the caller) with the NAME=VALUE words
# after it in its environment; sets $pid and waits for its window.
start_in() {
  local folder=$1
  shift
  launch_program "$folder" "$folder.log" XDG_CONFIG_HOME="$folder/config" "${accessible_env[@]}" "$@"
  if ! wait_until 200 has_program_window "$pid"; then
    fail "$folder: no window appeared: $(cat "$folder.log")"
    return 1
  fi
  if ! wait_until 100 has_accessible "$pid" "page tab" "About"; then
    fail "$folder: the program's controls are not on the accessibility bus"
    return 1
  fi
}

# Ends program $1 with SIGTERM, which saves everything, and waits for it.
end_program() {
  kill -s TERM "$1"
  wait_until 300 not_running "$1" || { fail "the program did not end"; kill -9 "$1"; }
  wait "$1" 2>/dev/null
}

# A top-level window of program $1 titled exactly $2 is on screen.
has_titled_window_of() {
  local w
  for w in $(xdotool search --all --pid "$1" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$2" ] && viewable "$w" && return 0
  done
  return 1
}
# Titles of every viewable window of program $1, one a line.
titles_of() {
  local w
  for w in $(xdotool search --all --pid "$1" 2>/dev/null); do
    viewable "$w" && xdotool getwindowname "$w" 2>/dev/null
  done
}

# Pixels of exactly the missing-file red in window $1.
red_pixels_in() {
  import -window "$1" "$work/shot.png" 2>/dev/null || { echo -1; return; }
  convert "$work/shot.png" -fill black +opaque 'rgb(255,0,0)' -fill white -opaque 'rgb(255,0,0)' \
    -format '%[fx:round(mean*w*h)]' info:
}

# Opens a dialog with a click on the object of role $2 named $3 in program $1, expects its
# window titled exactly $4 (nothing appended), and closes it with Escape. With $5 the dialog
# stays up that many seconds first, for the tick to sample it.
expect_dialog_title() {
  local program=$1 role=$2 name=$3 title=$4 linger=${5:-0}
  click_accessible "$program" "$role" "$name" || { fail "no '$name' to click"; return; }
  if wait_until 100 has_titled_window_of "$program" "$title"; then
    sleep "$linger"
  else
    fail "no window titled exactly '$title' appeared; titles: $(titles_of "$program" | tr '\n' '|')"
  fi
  xdotool key Escape
  wait_until 50 only_main_window_of "$program" ||
    fail "a dialog stayed open: $(titles_of "$program" | tr '\n' '|')"
}
only_main_window_of() { ! titles_of "$1" | grep -qvx Dwellmark; }

# ---- Rules, dialog titles, empty sound paths, hexadecimal integer text ----------------------
folder="$work/rules"
copy_program "$folder"
printf '%s\r\n' "1pts 1min pos: Alpha" "2pts 1min pos: Beta" "3pts 1min pos: Gamma" \
  >"$folder/windowpoints.txt"
# Two empty sound paths and one that names a missing file (the control: it is marked red).
printf '[MainSettings]\r\nSoundFileMinuteToPlay=\r\n[Points]\r\nSoundPositiveWindowFileName=\r\n%s\r\n%s\r\n' \
  "SoundNegativeWindowFileName=$work/missing.wav" "TotalPositiveSeconds=-0x80000000" \
  >"$folder/dwellmark.ini"
if start_in "$folder"; then
  win=$(program_window_of "$pid")

  # Only the box that names a missing file is red.
  click_accessible "$pid" "page tab" "Settings"
  sleep 0.5
  red=$(red_pixels_in "$win")
  [ "$red" = 0 ] || fail "the empty chime path is marked red at start ($red red pixels)"
  click_accessible "$pid" "page tab" "Points"
  sleep 0.5
  red=$(red_pixels_in "$win")
  [ "$red" -gt 200 ] || fail "the missing negative sound is not marked red ($red red pixels)"

  # Dialog titles, on screen and in the history that samples them.
  expect_dialog_title "$pid" "push button" "Purge all history" "Delete All History" 4
  expect_dialog_title "$pid" "push button" "Clear Points" "Clear Points"

  # Del deletes the chosen rule and nothing more, however often it is pressed.
  if click_accessible "$pid" "list item" "2pts 1min pos: Beta"; then
    sleep 0.3
    xdotool key Delete
    sleep 0.3
    xdotool key Delete Delete
    sleep 0.3
  else
    fail "the rule list shows no entry 'Beta'"
  fi
  end_program "$pid"

  expected_rules=$(printf '%s\r\n' "1pts 1min pos: Alpha" "3pts 1min pos: Gamma")
  [ "$(cat "$folder/windowpoints.txt")" = "$expected_rules" ] ||
    fail "the rule list after Del: $(cat -A "$folder/windowpoints.txt")"
  grep -qaF "Delete All History | dwellmark"$'\r' "$folder/windows.txt" ||
    fail "the purge question is not in the history under its own title"
  grep -qa ' — Dwellmark' "$folder/windows.txt" && fail "a suffixed title is in the history"
  grep -qx $'TotalPositiveSeconds=-2147483648\r' "$folder/dwellmark.ini" ||
    fail "-0x80000000 did not read as the 32-bit minimum: $(grep -a TotalPositive "$folder/dwellmark.ini")"
fi

# ---- The chime's time of day in the locale of the environment ---------------------------------
python3 - "$work/chime.wav" <<'EOF'
import struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(8000)
    w.writeframes(struct.pack("<h", 0) * 800)
EOF
for lang in en_US.UTF-8 de_DE.UTF-8; do
  folder="$work/chime-$lang"
  copy_program "$folder"
  printf '[MainSettings]\r\nPlaySoundMinuteToPlay=1\r\nMinuteToPlay=1\r\nSoundFileMinuteToPlay=%s\r\n' \
    "$work/chime.wav" >"$folder/dwellmark.ini"
  start_in "$folder" LANG="$lang" LC_ALL= LC_TIME= || continue
  sleep 7 # two ticks: with every minute a chime minute, the first one chimes
  status=$(status_panel0 "$pid")
  case $lang in
    en_*)
      [[ $status =~ ^Played\ a\ chime\ sound\ at\ ([1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9]\ (AM|PM)$ ]] ||
        fail "$lang: status panel 0 is '$status', expected the chime with a 12-hour time"
      ;;
    *)
      [[ $status =~ ^Played\ a\ chime\ sound\ at\ ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$ ]] ||
        fail "$lang: status panel 0 is '$status', expected the chime with a 24-hour time"
      ;;
  esac
  end_program "$pid"
done

# ---- The hotkey failure box comes over the shown window -------------------------------------
# Another client holds Ctrl+Alt+F (with and without NumLock and CapsLock).
python3 - >"$work/holder.log" 2>&1 <<'EOF' &
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                       ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)
keycode = x.XKeysymToKeycode(display, x.XStringToKeysym(b"f"))
for extra in (0, 2, 16, 18):  # CapsLock, NumLock
    x.XGrabKey(display, keycode, 4 | 8 | extra, root, 1, 1, 1)
x.XSync(display, 0)
print("held", flush=True)
time.sleep(600)
EOF
holder=$!
helpers+=("$holder")
wait_until 50 grep -q held "$work/holder.log" || fail "the hotkey holder did not start: $(cat "$work/holder.log")"

# The dialog window of program $1 (a window that is transient for another); prints its id.
dialog_of() {
  local w
  for w in $(xdotool search --all --pid "$1" 2>/dev/null); do
    viewable "$w" && xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && echo "$w" && return 0
  done
  return 1
}
has_dialog() { dialog_of "$1" >/dev/null; }

folder="$work/hotkey"
copy_program "$folder"
# With its sounds beside it, as installed: opening them at start-up runs the event loop early.
cp -r "$program_dir/Sounds" "$folder/"
launch_program "$folder" "$folder.log" XDG_CONFIG_HOME="$folder/config"
if wait_until 200 has_dialog "$pid"; then
  box=$(dialog_of "$pid")
  main=""
  for w in $(xdotool search --all --pid "$pid" --name '^Dwellmark$' 2>/dev/null); do
    [ "$w" != "$box" ] && viewable "$w" && main=$w
  done
  if [ -z "$main" ]; then
    fail "the hotkey box came before the main window was shown"
  else
    # The window manager lists its clients in the order they were first mapped.
    order=$(xprop -root -notype _NET_CLIENT_LIST | sed 's/^[^#]*# //' | tr ',' '\n' |
      while read -r id; do [ -n "$id" ] && printf '%d\n' "$id"; done)
    first=$(grep -n -x -e "$main" -e "$box" <<<"$order" | head -n1 | cut -d: -f2)
    [ "$first" = "$main" ] || fail "the hotkey box was mapped before the main window"
  fi
  xdotool windowactivate --sync "$box" key Return 2>/dev/null
else
  fail "no hotkey failure box appeared: $(cat "$folder.log")"
fi
kill -9 "$pid" 2>/dev/null
kill "$holder"

# ---- A read-only settings file keeps the window open, also with nothing changed --------------
folder="$work/readonly"
copy_program "$folder"
# A TERM before the event loop runs ends the program unsaved (there is nothing to keep yet);
# start_in waits for the pages on the accessibility bus, which say the loop runs.
if start_in "$folder"; then
  end_program "$pid"
  grep -q '^\[Points\]' "$folder/dwellmark.ini" || fail "the first run wrote no settings"
  chmod 444 "$folder/dwellmark.ini"
  if start_in "$folder"; then
    close_window "$(program_window_of "$pid")"
    # The box names the file and leaves the choice to end anyway to the user (newlines read
    # as blanks over AT-SPI); unanswered, the program stays.
    wait_until 100 has_accessible "$pid" label \
      "Unable to write to $folder/dwellmark.ini  Exit anyway?" ||
      fail "no error box at the close of a read-only settings file"
    running "$pid" || fail "the program ended with its settings unwritten"
    kill -9 "$pid" 2>/dev/null
  fi
fi

desktop_test_finish "test_fidelity: all passed"
