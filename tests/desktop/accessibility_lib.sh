# SPDX-License-Identifier: GPL-3.0-or-later
# Reading and clicking the real program's controls as assistive technologies see them (AT-SPI):
# their roles, names, texts and places on screen. Sourced after desktop_test_lib.sh by the
# test_*.sh scripts that need it; the program must be started with $accessible_env.

accessible_env=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1)

# Starts the accessibility bus on the session bus of with-desktop-session; a helper.
start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  helpers+=($!)
  if ! wait_until 100 accessibility_bus_up; then
    echo "the accessibility bus did not start: $(cat "$work/at-spi.log")" >&2
    return 1
  fi
}
accessibility_bus_up() {
  gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null 2>&1
}

# The tree of program $1: "role<TAB>name<TAB>x y width height" per line (atspi_tree.py).
accessible_tree() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_tree.py" "$1"; }

# Place "x y width height" of the first object of program $1 with role $2 and name $3.
accessible_place() {
  accessible_tree "$1" | awk -F'\t' -v role="$2" -v name="$3" \
    '$1 == role && $2 == name { print $3; found = 1; exit } END { exit !found }'
}
has_accessible() { accessible_place "$@" >/dev/null; }

# Clicks the middle of the first object of program $1 with role $2 and name $3.
click_accessible() {
  local place x y w h
  place=$(accessible_place "$@") || return 1
  read -r x y w h <<<"$place"
  [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || return 1
  xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click 1
}

# The text of status panel 0 of program $1: the first label inside its status bar.
status_panel0() {
  accessible_tree "$1" | awk -F'\t' '
    $1 == "status bar" { inside = 1; next }
    inside && $1 == "label" { print $2; exit }'
}
