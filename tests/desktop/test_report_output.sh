#!/usr/bin/env bash
# dwellmark --report --output replaces the file whole or not at all: a write that fails
# half-way (here the file size limit, as a full disk or a quota would) leaves the old report as
# it was, says so and ends with exit code 1; a kill during the write leaves it too. A device
# such as /dev/stdout is written as it is. Needs no display; runs inside with-desktop-session
# with the other tests of the real program.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin report-output

journal="$work/journal"
mkdir -p "$journal/desk" "$work/out"
printf '%s\n' $'09:00:00+01:00\t100\t+\tReport - Writer | writer\twriter /usr/bin/writer' \
  >"$journal/desk/2025-03-03.tsv"
report() {
  "$program_dir/dwellmark" --report 2025-03-03 --journal "$journal" "$@"
}
out="$work/out/report.html"
printf 'the old report\n' >"$out"

# The page inlines its chart library (over 100 KiB); 64 KiB is as far as a write gets.
(
  ulimit -f 64
  trap '' XFSZ
  report --format html --output "$out"
) 2>"$work/limited.err"
code=$?
[ "$code" = 1 ] || fail "a failed write ended with exit code $code: $(cat "$work/limited.err")"
[ "$(cat "$out")" = "the old report" ] ||
  fail "a failed write left $(wc -c <"$out") bytes in place of the old report"
grep -q "cannot write the report" "$work/limited.err" ||
  fail "a failed write said: $(cat "$work/limited.err")"
[ "$(ls -A "$work/out")" = report.html ] ||
  fail "a failed write left files beside the report: $(ls -A "$work/out" | tr '\n' ' ')"

# Killed by the limit's signal half-way: the old report still stands.
(
  ulimit -f 64
  report --format html --output "$out"
) 2>/dev/null
[ "$(cat "$out")" = "the old report" ] ||
  fail "a write killed half-way left $(wc -c <"$out") bytes in place of the old report"
rm -f "$work/out/report.html.~tmp"*

# Without a limit the report replaces the old one, and equals what standard output gets.
report --format html --output "$out" 2>"$work/whole.err" ||
  fail "the report could not be written: $(cat "$work/whole.err")"
report --format html >"$work/stdout.html"
cmp -s "$out" "$work/stdout.html" || fail "the written report differs from standard output's"
[ "$(ls -A "$work/out")" = report.html ] ||
  fail "the write left files beside the report: $(ls -A "$work/out" | tr '\n' ' ')"

# A device is written as it is.
report --format csv --output /dev/stdout >"$work/device.csv" 2>"$work/device.err" ||
  fail "--output /dev/stdout failed: $(cat "$work/device.err")"
report --format csv >"$work/plain.csv"
cmp -s "$work/device.csv" "$work/plain.csv" || fail "--output /dev/stdout wrote another report"

desktop_test_finish "report output: a failed or killed write keeps the old file whole"
