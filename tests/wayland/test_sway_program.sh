#!/usr/bin/env bash
# The real program on sway: it starts without any box (Wayland gives it no global hotkey), keeps
# to its one window, tracks the foot terminal that has the focus, and after a close its history
# files hold the terminal's window key and application key. With a desktop portal that offers
# global shortcuts (a stand-in) it binds Ctrl+Alt+F there. Runs inside with-sway-session.
set -u
. "${DWELLMARK_DESKTOP_SCRIPTS:?}/desktop_test_lib.sh"
desktop_test_begin sway-program

# Titles of the windows of process $1 in sway's tree, one a line.
titles_of_pid() {
  swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
pid = int(sys.argv[1])
def walk(node):
    if node.get("pid") == pid:
        print(node.get("name") or "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
has_title() { titles_of_pid "$1" | grep -qxF -e "$2"; }
window_count_of() { titles_of_pid "$1" | wc -l; }

foot --log-level=error --title Alpha sleep 600 &
foot_pid=$!
helpers+=("$foot_pid")
wait_until 100 has_title "$foot_pid" Alpha || { echo "test_sway_program: foot did not appear" >&2; exit 1; }

folder="$work/program"
copy_program "$folder"
launch_program "$folder" "$work/dwellmark.log"
if ! wait_until 150 has_title "$pid" Dwellmark; then
  echo "test_sway_program: no window titled Dwellmark appeared: $(cat "$work/dwellmark.log")" >&2
  exit 1
fi
# The hotkey is tried 10 ms after start; a box would be up long before this.
sleep 2
[ "$(window_count_of "$pid")" -eq 1 ] ||
  fail "the program shows more than its window at start: $(titles_of_pid "$pid" | tr '\n' '/')"

swaymsg '[title="^Alpha$"] focus' >/dev/null || fail "swaymsg could not focus Alpha"
sleep 7
swaymsg "[pid=$pid] kill" >/dev/null || fail "swaymsg could not close the program's window"
wait_until 150 not_running "$pid" || fail "the program did not end after its window was closed"

grep -qaF -x -e "Alpha | foot"$'\r' "$folder/windows.txt" ||
  fail "windows.txt has no line 'Alpha | foot': $(tr '\r\n' '  ' <"$folder/windows.txt" 2>&1)"
grep -qaF -x -e "foot /usr/bin/foot"$'\r' "$folder/applications.txt" ||
  fail "applications.txt has no line 'foot /usr/bin/foot': $(tr '\r\n' '  ' <"$folder/applications.txt" 2>&1)"
if grep -q "dwellmark:" "$work/dwellmark.log"; then
  fail "the backend choice complained: $(cat "$work/dwellmark.log")"
fi

# ---- With a portal that has global shortcuts ---------------------------------------------------
portal_bound() {
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.dwellmark.PortalStandIn.Record 2>/dev/null | grep -qF "find-window CTRL+ALT+f"
}
/usr/bin/python3 -m dbusmock --template "${DWELLMARK_PORTAL_STAND_IN:?}" >"$work/portal.log" 2>&1 &
helpers+=($!)
portal_up() { gdbus introspect --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop >/dev/null 2>&1; }
wait_until 100 portal_up || fail "the stand-in portal did not start: $(cat "$work/portal.log")"
launch_program "$folder" "$work/dwellmark-portal.log"
wait_until 150 has_title "$pid" Dwellmark || fail "the program did not start again: $(cat "$work/dwellmark-portal.log")"
wait_until 100 portal_bound || fail "the program did not bind Ctrl+Alt+F through the portal"
swaymsg "[pid=$pid] kill" >/dev/null
wait_until 150 not_running "$pid" || fail "the program did not end the second time"

desktop_test_finish "test_sway_program: tracked and saved foot on sway with no box at start, bound Ctrl+Alt+F through the portal"
