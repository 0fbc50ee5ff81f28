#!/usr/bin/env bash
# The real program on KWin: it loads its script, starts without any box, keeps its one window
# above the others as its settings say, tracks the Qt window that has the focus (caption and
# program), and after a close its history files hold that window's key and application key and
# its script is gone from KWin. Runs inside with-kwin-session.
set -u
. "${DWELLMARK_DESKTOP_SCRIPTS:?}/desktop_test_lib.sh"
desktop_test_begin kwin-program
test_window=${DWELLMARK_QT_TEST_WINDOW:?}

scripting() {
  local method=$1
  shift
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting "org.kde.kwin.Scripting.$method" "$@"
}
# Runs the KWin script text $1 once, as a user's action would be done. Each gets a name of its
# own (KWin refuses a name already loaded), also when run from a subshell.
in_kwin() {
  local name="dwellmark-test-$BASHPID-$RANDOM$RANDOM"
  local file="$work/$name.js"
  printf '%s\n' "var ws = workspace.windowList ? workspace.windowList() : workspace.clientList();" \
    "for (var i = 0; i < ws.length; ++i) { var w = ws[i]; $1 }" >"$file"
  scripting loadScript string:"$file" string:"$name" >/dev/null && scripting start >/dev/null
}
# The windows KWin has, one a line: "pid|keepAbove|caption", written to KWin's log by a script.
windows_now() {
  local marker="windows-$BASHPID-$RANDOM$RANDOM"
  in_kwin "if (w.normalWindow) print(\"$marker \" + w.pid + \"|\" + w.keepAbove + \"|\" + w.caption);"
  sleep 0.3
  grep -a "js: $marker " "${KWIN_LOG:?}" | sed "s/^js: $marker //"
}
has_window() { windows_now | grep -qxF -e "$1"; }
window_count_of() { windows_now | grep -c "^$1|"; }
focus() { in_kwin "if (w.caption === \"$1\") { if (workspace.windowList) workspace.activeWindow = w; else workspace.activeClient = w; }"; }

"$test_window" Alpha &
alpha_pid=$!
helpers+=("$alpha_pid")
wait_until 100 has_window "$alpha_pid|false|Alpha" || { echo "test_kwin_program: the test window did not appear" >&2; exit 1; }

folder="$work/program"
copy_program "$folder"
cp -r "$program_dir/kwin" "$folder/kwin"
printf '[MainSettings]\r\nAlwaysOnTop=1\r\n' >"$folder/dwellmark.ini"
launch_program "$folder" "$work/dwellmark.log"
if ! wait_until 150 has_window "$pid|true|Dwellmark"; then
  echo "test_kwin_program: no window titled Dwellmark kept above appeared: $(cat "$work/dwellmark.log"; windows_now)" >&2
  exit 1
fi
scripting isScriptLoaded string:"dwellmark-$pid" | grep -q "boolean true" ||
  fail "KWin does not have the program's script loaded"
# The hotkey is tried 10 ms after start; a box would be up long before this.
sleep 2
[ "$(window_count_of "$pid")" -eq 1 ] ||
  fail "the program shows more than its window at start: $(windows_now | tr '\n' '/')"

focus Alpha
sleep 7
in_kwin "if (w.pid === $pid) w.closeWindow();"
wait_until 150 not_running "$pid" || fail "the program did not end after its window was closed"

program=$(readlink -f "$test_window")
app=$(basename "$program")
grep -qaF -x -e "Alpha | $app"$'\r' "$folder/windows.txt" ||
  fail "windows.txt has no line 'Alpha | $app': $(tr '\r\n' '  ' <"$folder/windows.txt" 2>&1)"
grep -qaF -x -e "$app $program"$'\r' "$folder/applications.txt" ||
  fail "applications.txt has no line '$app $program': $(tr '\r\n' '  ' <"$folder/applications.txt" 2>&1)"
scripting isScriptLoaded string:"dwellmark-$pid" | grep -q "boolean false" ||
  fail "the program's script is still loaded in KWin after it ended"
if grep -q "dwellmark:" "$work/dwellmark.log"; then
  fail "the backend choice complained: $(cat "$work/dwellmark.log")"
fi

desktop_test_finish "test_kwin_program: kept above, tracked and saved the Qt window on KWin, and left KWin as it found it"
