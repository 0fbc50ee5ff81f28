#!/usr/bin/env bash
# The program's tick under Wine beside the Linux program's, measured the same way on the same
# history (100,000 window keys of a year of use, bench/make_history.py) and settings: the
# program starts with its Windows page shown and in front, settles after loading, and then its
# CPU time per tick (every thread, from /proc/PID/task/*/schedstat) and its wake-ups (context
# switches of every thread) are read over a stretch of ticks, twice: with the mouse pointer
# away from the program's window, and resting in the middle of it. Both desktops place the
# window in the middle of the screen, where the pointer starts; under Wine a pointer resting on
# a window costs its program CPU time (Wine looks for the pointer's leaving at every hover
# time), which the Linux program does not pay, so both places are measured on both. Under Wine
# the window server (wineserver) answers each of the program's calls to the system, so its CPU
# time over the same stretch is given beside; nothing else runs in the benchmark's own prefix.
# Most of it is the server's own: it refreshes the clock page it shares with every Wine process
# each 16 ms, whatever the program does.
# Rounds alternate between the two, so a change of the machine's load reaches both; each line
# gives the load average at its start.
#
# Usage: bench/windows/whole_program.sh [BUILD_WINDOWS_DIR [BUILD_DIR]]
#   (defaults build-windows and build: scripts/build-windows program and scripts/build)
# Environment: KEYS (default 100000), SECONDS_PER_STATE (default 30), ROUNDS (default 2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
keys=${KEYS:-100000}
seconds_per_state=${SECONDS_PER_STATE:-30}
tick_seconds=3

# The measuring side, inside a desktop: "linux PROGRAM_DIR" or "windows PROGRAM_DIR".
if [ -n "${DWELLMARK_BENCH_SIDE:-}" ]; then
  side=$1
  program_dir=$2
  work=$(mktemp -d /tmp/dwellmark-bench-tick.XXXXXX)
  pid=
  cleanup() {
    if [ -n "$pid" ]; then
      # Under Wine through Windows' own taskkill: the test session waits for every program of
      # its prefix to end.
      if [ "$side" = windows ]; then
        wine taskkill /F /IM dwellmark.exe >/dev/null 2>&1
      else
        kill -9 "$pid" 2>/dev/null
      fi
      wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
  }
  trap cleanup EXIT

  folder=$work/program
  cp -r "$program_dir" "$folder"
  rm -f "$folder"/*.txt "$folder"/*.ini
  python3 "$root/bench/make_history.py" "$folder" "$keys" year
  printf '[MainSettings]\r\nMinimizeToTray=0\r\nStartHiddenInTray=0\r\nSortBy=1\r\nPauseLiveData=0\r\n' \
    >"$folder/dwellmark.ini"

  # Every live thread's run time in nanoseconds; of the process $1.
  cpu_ns() {
    local sum=0 t run
    for t in /proc/"$1"/task/*/schedstat; do
      read -r run _ <"$t" 2>/dev/null || continue
      sum=$((sum + run))
    done
    echo "$sum"
  }
  # Context switches of every live thread of the process $1: how often it wakes.
  switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s }'
  }
  server=
  if [ "$side" = windows ]; then
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
    wine "$folder/dwellmark.exe" >"$work/log" 2>&1 &
    pid=$!
  else
    "$folder/dwellmark" >"$work/log" 2>&1 &
    pid=$!
  fi
  for _ in $(seq 1200); do
    xdotool search --all --onlyvisible --name '^Dwellmark$' >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended: $(cat "$work/log")" >&2; exit 1; }
    sleep 0.1
  done
  if [ "$side" = windows ]; then
    # The window server the program talks to (one before it may still be ending): the one that
    # works in the folder named after the prefix's device and inode (other Wine sessions on the
    # machine have theirs).
    read -r device inode < <(stat -c '%d %i' "$WINEPREFIX")
    server_folder=$(printf 'server-%x-%x' "$device" "$inode")
    for candidate in $(pgrep -x 'wineserver(64)?'); do
      case "$(readlink "/proc/$candidate/cwd")" in */"$server_folder") server=$candidate ;; esac
    done
    [ -n "$server" ] || { echo "no window server for $WINEPREFIX" >&2; exit 1; }
  fi
  # Loaded once it uses under a tenth of a second of CPU in each of two seconds.
  before=$(cpu_ns "$pid")
  quiet=0
  for _ in $(seq 600); do
    sleep 1
    now=$(cpu_ns "$pid")
    if [ $((now - before)) -lt 100000000 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    [ "$quiet" -ge 2 ] && break
    before=$now
  done
  load=$(cut -d' ' -f1 /proc/loadavg)
  window=$(xdotool search --all --onlyvisible --name '^Dwellmark$' | head -n1)
  # "CPU per tick of the program, of the window server (or -), wake-ups per second" over a
  # stretch of ticks.
  measure() {
    local t0 t1 c0 c1 s0=0 s1=0 w0 w1
    sleep $((2 * tick_seconds))
    t0=$(date +%s%N)
    c0=$(cpu_ns "$pid")
    w0=$(switches "$pid")
    [ -n "$server" ] && s0=$(cpu_ns "$server")
    sleep "$seconds_per_state"
    c1=$(cpu_ns "$pid")
    w1=$(switches "$pid")
    [ -n "$server" ] && s1=$(cpu_ns "$server")
    for process in "$pid" $server; do
      [ -d "/proc/$process" ] || { echo "process $process ended while measured" >&2; exit 1; }
    done
    t1=$(date +%s%N)
    awk -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v t=$((t1 - t0)) \
      -v tick=$tick_seconds -v server="$server" 'BEGIN {
        ticks = t / 1e9 / tick
        printf "%.2f ms | %s | %.1f", c / 1e6 / ticks,
          server == "" ? "-" : sprintf("%.2f ms", s / 1e6 / ticks), w / (t / 1e9) }'
  }
  # Away: the screen's bottom right corner, which neither desktop covers with a window.
  read -r screen_width screen_height < <(xdotool getdisplaygeometry)
  xdotool mousemove $((screen_width - 1)) $((screen_height - 1))
  under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
  [ "$under" != "$window" ] || { echo "the program's window covers the corner" >&2; exit 1; }
  away=$(measure)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  over=$(measure)
  echo "| $side | $load | $away | $over |"
  exit 0
fi

windows_dir=$(cd "${1:-$root/build-windows}/dwellmark" && pwd)
linux_dir=$(cd "${2:-$root/build}/dwellmark" && pwd)
echo "History of $keys window keys; CPU per tick over ${seconds_per_state} s after loading"
echo
echo "Pointer away from the program's window, then resting over it; wake-ups of the program"
echo
echo "| program | load at start | away: CPU per tick, program | wineserver | wake-ups/s | over: CPU per tick, program | wineserver | wake-ups/s |"
echo "|---|---|---|---|---|---|---|---|"
for _ in $(seq "${ROUNDS:-2}"); do
  DWELLMARK_BENCH_SIDE=1 "$root/tests/desktop/with-desktop-session" "$0" linux "$linux_dir"
  DWELLMARK_BENCH_SIDE=1 "$root/tests/windows/with-wine-session" "$0" windows "$windows_dir"
done
