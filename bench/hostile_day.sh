#!/usr/bin/env bash
# A hostile day file of about 1 GB, as a sync peer could plant one, reported as a user runs
# it: `dwellmark --report DAY --format json` over it, wall time and peak resident memory of the
# whole process, three runs. Three shapes, each its own file:
#   keys   - every line another window key, one sample each, all at 09:00:00 (the day is full
#            after 28,800 of them; the rest must cost no memory);
#   long   - lines of 1 MB keys, each another (the keys a day may add are bounded);
#   counts - every line 2,147,483,647 samples (none may count).
# Then the Days page over each (ui_bench's DaysPageYear, whose year holds the day), when the
# build has ui_bench. Goal: each under 10 s and 300 MB peak.
# Usage: bench/hostile_day.sh [BUILD_FOLDER] (default build)
set -euo pipefail
build=${1:-build}
program=$build/dwellmark/dwellmark
folder=${PERF_FOLDER:-/tmp/dwellmark-hostile-day}
size=${HOSTILE_BYTES:-1000000000}
day=2025-12-15
mkdir -p "$folder"
make_file() {  # shape, file
  [ -s "$2" ] && return
  mkdir -p "$(dirname "$2")"
  python3 - "$1" "$2" "$size" <<'PY'
import sys
shape, path, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(path, "wb", buffering=1 << 24) as out:
    written = n = 0
    while written < size:
        lines = []
        for _ in range(4096):
            if shape == "keys":
                line = b"09:00:00+01:00\t1\t.\tPage %d of a hostile peer | browser\tbrowser /usr/bin/browser\n" % n
            elif shape == "long":
                line = b"09:00:00+01:00\t1\t.\t%d" % n + b"x" * (1 << 20) + b"\tapp /usr/bin/app\n"
            else:
                line = b"09:00:00+01:00\t2147483647\t.\tPage | app\tapp /usr/bin/app\n"
            lines.append(line)
            n += 1
            if shape == "long" and len(lines) >= 8:
                break
        chunk = b"".join(lines)
        out.write(chunk)
        written += len(chunk)
PY
}
for shape in keys long counts; do
  journal="$folder/$shape"
  make_file "$shape" "$journal/box/$day.tsv"
  ls -l "$journal/box/$day.tsv"
  for run in 1 2 3; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    /usr/bin/time -f "$shape run $run (load $load): %e s wall, %U s user + %S s system, peak %M KiB" \
      "$program" --report "$day" --format json --journal "$journal" --output "$folder/$shape.json"
  done
  head -c 400 "$folder/$shape.json"; echo
  if [ -x "$build/bench/ui_bench" ]; then
    DWELLMARK_BENCH_JOURNAL="$journal" /usr/bin/time -f "$shape Days page: peak %M KiB" \
      "$build/bench/ui_bench" --benchmark_filter=DaysPageYear
  fi
done
