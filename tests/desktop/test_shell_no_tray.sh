#!/usr/bin/env bash
# Without a tray, minimizing leaves the real program on the taskbar (iconic, still a managed
# window) instead of hiding it where nothing could bring it back; once a tray host starts, the
# icon docks there and minimizing hides to the tray again. Needs a desktop without a tray, so it
# runs itself again inside a private session started with DWELLMARK_WITH_TRAY=0.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != inner ]; then
  DWELLMARK_WITH_TRAY=0 exec "$here/with-desktop-session" "$0" inner
fi

program_dir="${DWELLMARK_PROGRAM_DIR:?}"
work=$(mktemp -d /tmp/dwellmark-no-tray.XXXXXX)
helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${helpers[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

wait_until() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
iconic() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_HIDDEN'; }
managed() { wmctrl -l | grep -q ' Dwellmark$'; }

[ -z "$(xdotool search --class trayer 2>/dev/null)" ] || { echo "test_shell_no_tray: a tray runs" >&2; exit 1; }

folder="$work/program"
mkdir -p "$folder"
cp "$program_dir/dwellmark" "$folder/dwellmark"
printf '[MainSettings]\r\nMinimizeToTray=1\r\n' >"$folder/dwellmark.ini"
XDG_CONFIG_HOME="$work/config" "$folder/dwellmark" >"$work/dwellmark.log" 2>&1 &
pid=$!
helpers+=("$pid")
main_window() {
  local id
  id=$(wmctrl -l | awk '{ t = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", t); if (t == "Dwellmark") print $1 }' | head -n1)
  [ -n "$id" ] && printf '%d\n' "$id"
}
has_main_window() { [ -n "$(main_window)" ]; }
if ! wait_until 150 has_main_window; then
  echo "test_shell_no_tray: no window titled Dwellmark appeared: $(cat "$work/dwellmark.log")" >&2
  exit 1
fi
win=$(main_window)

# ---- No tray: minimized on the taskbar, and back from there ---------------------------------
xdotool windowminimize "$win"
wait_until 50 iconic "$win" || fail "the window did not minimize"
sleep 1 # a hide to the tray would have happened by now
managed || fail "with no tray the minimized window left the window list"
xdotool windowactivate --sync "$win" 2>/dev/null
wait_until 50 viewable "$win" || fail "the minimized window could not be brought back"

# ---- Started hidden with no tray: on the taskbar, minimized, not lost ------------------------
hidden="$work/hidden"
mkdir -p "$hidden"
cp "$program_dir/dwellmark" "$hidden/dwellmark"
printf '[MainSettings]\r\nStartHiddenInTray=1\r\n' >"$hidden/dwellmark.ini"
XDG_CONFIG_HOME="$work/config" "$hidden/dwellmark" >"$work/hidden.log" 2>&1 &
hidden_pid=$!
helpers+=("$hidden_pid")
hidden_window() {
  local w
  for w in $(xdotool search --pid "$hidden_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Dwellmark ] && iconic "$w" && return 0
  done
  return 1
}
wait_until 150 hidden_window || fail "started hidden with no tray, the window is not on the taskbar minimized"
kill -TERM "$hidden_pid" 2>/dev/null
wait "$hidden_pid" 2>/dev/null

# ---- A tray appears: the icon docks and minimizing hides there -----------------------------
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
  >"$work/trayer.log" 2>&1 &
helpers+=($!)
parent_of() { xwininfo -children -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4 }'; }
docked() {
  local trayers w ancestor
  trayers=$(xdotool search --class trayer 2>/dev/null)
  for w in $(xdotool search --pid "$pid" 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    viewable "$w" || continue
    ancestor=$(parent_of "$w")
    for _ in 1 2 3 4 5 6 7 8; do
      [ -n "$ancestor" ] && [ "$((ancestor))" != 0 ] || break
      for t in $trayers; do [ "$((ancestor))" = "$t" ] && return 0; done
      ancestor=$(parent_of "$ancestor")
    done
  done
  return 1
}
wait_until 200 docked || fail "the tray icon did not dock once a tray appeared"
xdotool windowminimize "$win"
wait_until 50 unmapped "$win" || fail "with a tray, minimizing did not hide the window"
managed && fail "the window hidden in the tray is still in the window list"

[ "$failures" -eq 0 ] && echo "test_shell_no_tray: all passed"
[ "$failures" -eq 0 ]
