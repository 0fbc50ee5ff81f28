#!/usr/bin/env bash
# The real program on sway: it starts without any box (Wayland gives it no global hotkey), keeps
# to its one window, tracks the foot terminal that has the focus, `dwellmark --find TEXT` started
# beside it brings its window forward with TEXT in the focused find box (Enter then finds the
# terminal), and after a close its history files hold the terminal's window key and application
# key. With a desktop portal that offers global shortcuts (a stand-in) it binds Ctrl+Alt+F there,
# and a press of it brings the window forward in the same way. Runs inside with-sway-session.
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
# The process of the window sway has focused.
focused_pid() {
  swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("focused") and "pid" in node:
        return node["pid"]
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = walk(child)
        if found is not None:
            return found
print(walk(json.load(sys.stdin)) or "")'
}
focused_is() { [ "$(focused_pid)" = "$1" ]; }
window_count_of() { titles_of_pid "$1" | wc -l; }

# The headless session has no keyboard: a virtual one that stays for the whole test, there before
# the program starts, so that the program has taken it up when a key is pressed later.
wtype -s 600000 &
helpers+=($!)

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

# ---- dwellmark --find over the running program ------------------------------------------------
# What a key binding of the desktop runs: the running program's window comes forward, though the
# terminal has the focus, with the text in its find box, and Enter there finds the terminal.
wait_until 30 focused_is "$foot_pid" || fail "Alpha does not have the focus before --find"
timeout 15 "$folder/dwellmark" --find Alpha >"$work/find.log" 2>&1
find_rc=$?
[ "$find_rc" = 0 ] || fail "dwellmark --find ended with $find_rc: $(cat "$work/find.log")"
[ "$(pgrep -c -x -f "$folder/dwellmark.*")" = 1 ] || fail "--find left a second program running"
if wait_until 50 focused_is "$pid"; then
  wtype -k Return || fail "wtype could not press Enter"
  wait_until 50 focused_is "$foot_pid" ||
    fail "Enter after --find did not bring Alpha forward (focused: pid $(focused_pid))"
else
  fail "--find did not bring the program's window forward (focused: pid $(focused_pid))"
fi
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
# A press of the bound key brings the window forward from behind the terminal with the find box
# focused: what is typed there finds the terminal, which the history files brought back.
swaymsg '[title="^Alpha$"] focus' >/dev/null || fail "swaymsg could not focus Alpha again"
if wait_until 30 focused_is "$foot_pid"; then
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.dwellmark.PortalStandIn.Press "" find-window >/dev/null || fail "the stand-in could not press the key"
  if wait_until 50 focused_is "$pid"; then
    wtype Alpha -k Return || fail "wtype could not type into the find box"
    wait_until 50 focused_is "$foot_pid" ||
      fail "typing Alpha and Enter after the key press did not find Alpha (focused: pid $(focused_pid))"
  else
    fail "the key pressed through the portal did not bring the window forward (focused: pid $(focused_pid))"
  fi
else
  fail "Alpha did not get the focus back"
fi
swaymsg "[pid=$pid] kill" >/dev/null
wait_until 150 not_running "$pid" || fail "the program did not end the second time"

desktop_test_finish "test_sway_program: tracked and saved foot on sway with no box at start, came forward for --find and found Alpha, bound Ctrl+Alt+F through the portal and came forward when it was pressed"
