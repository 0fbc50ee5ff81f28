#!/usr/bin/env bash
# The real program as the user's machine runs it: the built program on a private X server
# (Xvfb, openbox, trayer through tests/desktop/with-desktop-session), with generated history
# files of a year of use (100,000 and 1,000,000 window keys, counts spread as a year of use or
# skewed to 100 hours and more). For each history it reports, reading /proc:
#   - start-up: from the launch to the main window shown;
#   - CPU per tick of the whole process (every thread) with the Windows page shown, with the
#     window minimized, and after a start hidden in the tray;
#   - the same shown and minimized with the accessibility bus on, as whenever a screen reader
#     runs (at-spi's bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1);
#   - threads and resident memory.
# Each CPU figure reads "ms per tick, share of one core, context switches per tick".
# CPU time is the sum of every thread's run time from /proc/PID/task/*/schedstat (nanoseconds);
# a thread that ends within a measuring window counts for nothing in it (its last run is lost),
# so the thread count is shown before and after.
#
# Usage: bench/whole_program.sh [BUILD_PROGRAM_DIR]    (default: build/dwellmark)
# Environment: SECONDS_PER_STATE (default 30), HISTORIES (default "0:year 100000:year
# 1000000:year 1000000:long"), SORT_BY (1 time spent, 2 last access; default 1),
# PERF_FOLDER (when set, a perf profile of each state is recorded there), ACCESSIBLE (0 leaves
# out the states with the accessibility bus on).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY_FOR_BENCH:-}" ]; then
  program_dir=$(cd "${1:-$here/../build/dwellmark}" && pwd)
  DISPLAY_FOR_BENCH=1 exec "$here/../tests/desktop/with-desktop-session" "$0" "$program_dir"
fi
program_dir=$1
seconds_per_state=${SECONDS_PER_STATE:-30}
histories=${HISTORIES:-"0:year 100000:year 1000000:year 1000000:long"}
sort_by=${SORT_BY:-1}
accessible=${ACCESSIBLE:-1}
tick_seconds=3

work=$(mktemp -d /tmp/dwellmark-bench.XXXXXX)
pid=
bus_pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# windows.txt and applications.txt as a year of use leaves them (bench/make_history.py).
make_history() { python3 "$here/make_history.py" "$1" "$2" "$3"; }

write_settings() {  # $1 folder, $2 start hidden (0/1)
  cat >"$1/dwellmark.ini" <<EOF
[MainSettings]
MinimizeToTray=0
StartHiddenInTray=$2
SortBy=$sort_by
PauseLiveData=0
EOF
}

cpu_ns() {  # whole process: every live thread's run time
  local sum=0 t
  for t in /proc/"$pid"/task/*/schedstat; do
    read -r run _ <"$t" 2>/dev/null || continue
    sum=$((sum + run))
  done
  echo "$sum"
}
cpu_by_thread() {  # "tid nanoseconds" for every live thread
  local t
  for t in /proc/"$pid"/task/*; do
    echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null)"
  done
}
threads() { ls /proc/"$pid"/task | wc -l; }
switches() {  # context switches of every live thread: how often the program wakes
  cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s }'
}
rss_mb() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' /proc/"$pid"/status; }
main_window() { xdotool search --all --pid "$pid" --name '^Dwellmark$' 2>/dev/null | head -n1; }

# Milliseconds of CPU per tick over $seconds_per_state seconds; the thread count ("n", or
# "a->b" when it changed) goes to $work/threads.
measure() {  # $1 names the state, for the profile
  local t0 n0 s0 t1 n1 s1 c
  n0=$(threads)
  s0=$(switches)
  t0=$(date +%s%N)
  cpu_by_thread >"$work/cpu0"
  if [ -n "${PERF_FOLDER:-}" ]; then
    perf record -q -e cpu-clock -c 20000 -g -p "$pid" -o "$PERF_FOLDER/$1.data" \
      -- sleep "$seconds_per_state" >/dev/null 2>&1
  else
    sleep "$seconds_per_state"
  fi
  cpu_by_thread >"$work/cpu1"
  t1=$(date +%s%N)
  s1=$(switches)
  n1=$(threads)
  if [ "$n0" = "$n1" ]; then echo "$n0"; else echo "$n0->$n1"; fi >"$work/threads"
  # Threads that ended meanwhile count nothing; threads that began count from zero.
  c=$(awk 'NR == FNR { start[$1] = $2; next } { sum += $2 - ($1 in start ? start[$1] : 0) }
           END { printf "%d", sum }' "$work/cpu0" "$work/cpu1")
  awk -v c="$c" -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v tick=$tick_seconds \
    'BEGIN { ticks = t / 1e9 / tick
             printf "%.2f ms, %.3f %%, %.0f sw", c / 1e6 / ticks, 100 * c / t, s / ticks }'
}

# Waits until the process has used under a tenth of a second of CPU in each of two seconds.
settle() {
  local before now quiet=0
  before=$(cpu_ns)
  for _ in $(seq 300); do
    sleep 1
    now=$(cpu_ns)
    if [ $((now - before)) -lt 100000000 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    [ "$quiet" -ge 2 ] && return
    before=$now
  done
}

launch() {  # $1 folder, then NAME=VALUE settings for the program; sets $pid and $startup_s
  local t0 folder=$1
  shift
  t0=$(date +%s%N)
  env "$@" "$folder/dwellmark" >"$folder/log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    [ -n "$(main_window)" ] && xwininfo -id "$(main_window)" 2>/dev/null | grep -q IsViewable &&
      break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended: $(cat "$folder/log")" >&2; exit 1; }
    sleep 0.02
  done
  startup_s=$(awk -v t=$(($(date +%s%N) - t0)) 'BEGIN { printf "%.2f", t / 1e9 }')
}

stop() {
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  pid=
}

# Clicks the first tab ("Windows") of the main window's notebook.
show_windows_page() {
  local win x
  win=$(main_window)
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.5
  import -window "$win" "$work/tabs.png"
  # The tab borders are drawn in these two colours; the first tab lies between the first two.
  x=$(convert "$work/tabs.png" -crop 400x1+0+12 txt:- |
    awk 'NR > 1 && ($3 == "#8E9FB6" || $3 == "#6F86A6") { split($1, p, ","); print p[1] }' |
    head -n2 | awk '{ s += $1 } END { if (NR == 2) print int(s / 2); else print 30 }')
  xdotool mousemove --window "$win" "$x" 12 click 1
  xdotool mousemove 1200 1000
}

# CPU time stretches on a busy machine (shared caches, a hypervisor's other guests): the
# load average and the CPU time of a fixed reference loop tell how busy it was.
reference_ms() {
  python3 -c 'import time
t = time.process_time()
s = 0
for i in range(3_000_000): s += i
print("%.0f" % ((time.process_time() - t) * 1000))'
}
# Shown, then minimized: a run with the Windows page shown, measured in both states.
shown_then_minimized() {  # $1 folder, $2 name of the states, then the program's settings
  local folder=$1 name=$2
  shift 2
  launch "$folder" "$@"
  startup=$startup_s
  show_windows_page
  settle
  sleep $((2 * tick_seconds))
  shown=$(measure "$name-shown")
  threads_shown=$(cat "$work/threads")
  rss=$(rss_mb)
  xdotool windowminimize --sync "$(main_window)" 2>/dev/null || true
  sleep $((2 * tick_seconds))
  minimized=$(measure "$name-minimized")
  stop
}

# The accessibility bus of the session, as a screen reader finds it. The program takes part
# only when told to (QT_LINUX_ACCESSIBILITY_ALWAYS_ON), so the other states measure as before.
if [ "$accessible" != 0 ]; then
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  bus_pid=$!
fi

printf 'Load average: %s; reference loop: %s ms of CPU\n\n' "$(cut -d' ' -f1-3 /proc/loadavg)" \
  "$(reference_ms)"
printf '| history | start-up to window | CPU/tick shown | CPU/tick minimized | CPU/tick hidden | CPU/tick shown, accessible | CPU/tick minimized, accessible | threads (shown / hidden) | RSS shown |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for history in $histories; do
  keys=${history%%:*}
  spread=${history#*:}
  folder="$work/$keys-$spread"
  mkdir -p "$folder"
  cp "$program_dir/dwellmark" "$folder/"
  cp -r "$program_dir/Sounds" "$folder/"
  make_history "$folder" "$keys" "$spread"
  cp "$folder/windows.txt" "$folder/applications.txt" "$work/"

  write_settings "$folder" 0
  shown_then_minimized "$folder" "$keys-$spread"
  plain_startup=$startup
  plain_shown=$shown
  plain_minimized=$minimized
  plain_threads_shown=$threads_shown
  plain_rss=$rss
  accessible_shown=-
  accessible_minimized=-
  if [ "$accessible" != 0 ]; then
    # The same history again (the killed run did not save), read by the accessibility bus.
    cp "$work/windows.txt" "$work/applications.txt" "$folder/"
    shown_then_minimized "$folder" "$keys-$spread-accessible" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    accessible_shown=$shown
    accessible_minimized=$minimized
  fi

  # The same history again (the killed run did not save), started hidden in the tray.
  cp "$work/windows.txt" "$work/applications.txt" "$folder/"
  write_settings "$folder" 1
  "$folder/dwellmark" >"$folder/log" 2>&1 &
  pid=$!
  # Loaded once it stops working flat out (its window stays unmapped); then two ticks.
  settle
  sleep $((2 * tick_seconds))
  hidden=$(measure "$keys-$spread-hidden")
  threads_hidden=$(cat "$work/threads")
  stop
  rm -rf "$folder" "$work/windows.txt" "$work/applications.txt"

  printf '| %s keys, %s | %s s | %s | %s | %s | %s | %s | %s / %s | %s MB |\n' "$keys" "$spread" \
    "$plain_startup" "$plain_shown" "$plain_minimized" "$hidden" "$accessible_shown" \
    "$accessible_minimized" "$plain_threads_shown" "$threads_hidden" "$plain_rss"
done
