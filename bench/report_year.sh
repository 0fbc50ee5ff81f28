#!/usr/bin/env bash
# dwellmark --report 2025-01-01..2025-12-31 --format html over a year of five machines' 8-hour
# journals, as a user runs it: wall time and peak resident memory of the whole process, five
# runs, with their CPU time and the load; then the same by category, with the 100 conditions
# (a third of them regular expressions) that core_bench writes into the journal folder. The
# journal is made once by core_bench (kept in $PERF_FOLDER/journal).
# Usage: bench/report_year.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-build}
folder=${PERF_FOLDER:-/tmp/dwellmark-report-year}
mkdir -p "$folder"
DWELLMARK_BENCH_JOURNAL="$folder/journal" "$build/bench/core_bench" \
  --benchmark_filter='ReportHtmlYear'  # both: the second writes categories.txt
# The machine may be shared: the CPU time and the load beside the wall time tell a slow run
# from a busy machine.
for run in 1 2 3 4 5; do
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "run $run (load $load): %e s wall, %U s user + %S s system, peak %M KiB" \
    "$build/dwellmark/dwellmark" --report \
    2025-01-01..2025-12-31 --format html --journal "$folder/journal" --output "$folder/year.html"
done
ls -l "$folder/year.html"
for run in 1 2 3 4 5; do
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "by category, run $run (load $load): %e s wall, %U s user + %S s system, peak %M KiB" \
    "$build/dwellmark/dwellmark" --report 2025-01-01..2025-12-31 --format html --by category \
    --journal "$folder/journal" --output "$folder/year-by-category.html"
done
ls -l "$folder/year-by-category.html"
