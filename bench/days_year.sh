#!/usr/bin/env bash
# The Days page showing a year of five machines' 8-hour journals: from choosing the period to
# shown, the first time and with the per-day totals kept. The journal is made once by
# core_bench (kept in $PERF_FOLDER/journal), as bench/report_year.sh makes it.
# Usage: bench/days_year.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-build}
folder=${PERF_FOLDER:-/tmp/dwellmark-report-year}
mkdir -p "$folder"
DWELLMARK_BENCH_JOURNAL="$folder/journal" "$build/bench/core_bench" \
  --benchmark_filter=ReportHtmlYear
# The reading runs on other threads than the one timed: the whole process's CPU time and the
# load go beside the wall times.
echo "load $(cut -d' ' -f1 /proc/loadavg)"
DWELLMARK_BENCH_JOURNAL="$folder/journal" /usr/bin/time -f "process: %U s user + %S s system" \
  "$build/bench/ui_bench" --benchmark_filter=DaysPageYear
