#!/usr/bin/env bash
# The real program on GNOME Shell with Dwellmark's extension: it starts without any box, keeps
# its one window above the others as its settings say, tracks the Qt window that has the focus
# (title and program) while the extension refuses a program that never registered, and after a
# session end its history files hold that window's key and application key. Runs inside
# with-gnome-session.
set -u
. "${DWELLMARK_DESKTOP_SCRIPTS:?}/desktop_test_lib.sh"
desktop_test_begin gnome-program
test_window=${DWELLMARK_QT_TEST_WINDOW:?}

# The extension answers registered callers alone: gnome_extension_call registers first (the test
# session trusts it as it trusts the program).
extension_call=${DWELLMARK_GNOME_EXTENSION_CALL:?}
# The windows the shell has, one a line: "pid|minimized|above|title".
windows_now() { "$extension_call" windows | cut -d'|' -f2-; }
has_window() { windows_now | grep -qxF -e "$1"; }
window_count_of() { windows_now | grep -c "^$1|"; }
window_id_of() { "$extension_call" windows | awk -F'|' -v title="$1" '$5 == title { print $1; exit }'; }
focused_title() { "$extension_call" focused; }
focused_is() { [ "$(focused_title)" = "$1" ]; }
# Brings the window titled $1 to the front as a user's click would; the shell may keep its
# overview in front at first, so this asks again until the focus is there.
focus() {
  local attempt id
  for attempt in 1 2 3 4 5; do
    id=$(window_id_of "$1")
    [ -n "$id" ] && "$extension_call" activate "$id" >/dev/null
    wait_until 20 focused_is "$1" && return 0
  done
  return 1
}

"$test_window" Alpha &
alpha_pid=$!
helpers+=("$alpha_pid")
wait_until 100 has_window "$alpha_pid|false|false|Alpha" || { echo "test_gnome_program: the test window did not appear: $(windows_now)" >&2; exit 1; }

folder="$work/program"
copy_program "$folder"
printf '[MainSettings]\r\nAlwaysOnTop=1\r\n' >"$folder/dwellmark.ini"
launch_program "$folder" "$work/dwellmark.log"
if ! wait_until 150 has_window "$pid|false|true|Dwellmark"; then
  echo "test_gnome_program: no window titled Dwellmark kept above appeared: $(cat "$work/dwellmark.log"; windows_now)" >&2
  exit 1
fi
# Any other program on the bus is refused, while the program is answered (its window is kept
# above, and below its ticks find the focused window).
if bystander=$(gdbus call --session --dest org.gnome.Shell --object-path /org/dwellmark/Shell \
  --method org.dwellmark.Shell.Windows 2>&1); then
  fail "a program that never registered was given the windows: $bystander"
fi
case "$bystander" in
  *org.dwellmark.Shell.Error.NotRegistered*) ;;
  *) fail "a program that never registered got another answer: $bystander" ;;
esac
# The hotkey is tried 10 ms after start; a box would be up long before this.
sleep 2
[ "$(window_count_of "$pid")" -eq 1 ] ||
  fail "the program shows more than its window at start: $(windows_now | tr '\n' '/')"

# The program's window may still be settling (the shell hands a new window the focus once it is
# shown): Alpha must keep the focus for a second before the ticks count.
settled=0
for _ in 1 2 3 4 5; do
  focus Alpha && sleep 1 && focused_is Alpha && settled=1 && break
done
[ "$settled" -eq 1 ] || fail "Alpha never kept the focus: $(focused_title)"
sleep 7
focused_is Alpha || fail "Alpha lost the focus during the ticks: $(focused_title)"
kill -s TERM "$pid"
wait_until 300 not_running "$pid" || fail "the program did not end at the session's end"

program=$(readlink -f "$test_window")
app=$(basename "$program")
grep -qaF -x -e "Alpha | $app"$'\r' "$folder/windows.txt" ||
  fail "windows.txt has no line 'Alpha | $app': $(tr '\r\n' '  ' <"$folder/windows.txt" 2>&1)"
grep -qaF -x -e "$app $program"$'\r' "$folder/applications.txt" ||
  fail "applications.txt has no line '$app $program': $(tr '\r\n' '  ' <"$folder/applications.txt" 2>&1)"
if grep -q "dwellmark:" "$work/dwellmark.log"; then
  fail "the backend choice complained: $(cat "$work/dwellmark.log")"
fi

desktop_test_finish "test_gnome_program: kept above, tracked and saved the Qt window on GNOME Shell"
