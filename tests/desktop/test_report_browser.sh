#!/usr/bin/env bash
# The HTML report of a two-machine journal opened in headless Chromium, as a user's browser
# opens it: every chart is drawn (Chart.js sized its canvas), the screenshot is not blank, and
# the page's total equals the sum of the CSV report's seconds. Runs inside
# with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin report-browser
command -v chromium >/dev/null || { fail "no chromium (scripts/install-deps test)"; desktop_test_finish ""; }

journal="$work/journal"
mkdir -p "$journal/desk" "$journal/laptop"
printf '%s\n' $'09:00:00+01:00\t100\t+\tReport - Writer | writer\twriter /usr/bin/writer' \
  $'09:05:00+01:00\t40\t-\tNews - Browser | browser\tbrowser /usr/bin/browser' \
  $'09:07:00+01:00\t20\taway' >"$journal/desk/2025-03-03.tsv"
printf '%s\n' $'10:00:00+01:00\t60\t.\tNotes - Writer | writer\twriter /usr/bin/writer' \
  >"$journal/desk/2025-03-04.tsv"
printf '%s\n' $'14:00:00+01:00\t200\t+\tDocs - Browser | browser\tbrowser /usr/bin/browser' \
  >"$journal/laptop/2025-03-03.tsv"
printf '%s\n' $'08:00:00+01:00\t10\t-\tReport - Writer | writer\twriter /usr/bin/writer' \
  $'08:00:30+01:00\t30\t.\tNews - Browser | browser\tbrowser /usr/bin/browser' \
  >"$journal/laptop/2025-03-04.tsv"

report() {
  "$program_dir/dwellmark" --report 2025-03-03..2025-03-04 --journal "$journal" "$@"
}
report --format html --output "$work/report.html" 2>"$work/html.err" ||
  fail "the HTML report failed: $(cat "$work/html.err")"
report --format csv --output "$work/report.csv" 2>"$work/csv.err" ||
  fail "the CSV report failed: $(cat "$work/csv.err")"
# The fixture's keys hold no commas or quotes, so the fifth field is the seconds.
csv_seconds=$(tail -n +2 "$work/report.csv" | awk -F, '{ s += $5 } END { print s + 0 }')
[ "$csv_seconds" = 1320 ] || fail "the CSV holds $csv_seconds seconds, not 1320"

# The page's scripts run to their end in virtual time before the DOM is taken.
browser() {
  chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/profile" \
    --virtual-time-budget=10000 "$@" 2>>"$work/chromium.log"
}
browser --dump-dom "file://$work/report.html" >"$work/dom.html" ||
  fail "chromium could not load the report: $(tail -n 5 "$work/chromium.log")"
page_seconds=$(grep -o 'id="total-seconds" data-seconds="[0-9]*"' "$work/dom.html" | tr -dc 0-9)
[ "$page_seconds" = "$csv_seconds" ] ||
  fail "the page's total is '$page_seconds' seconds, the CSV's $csv_seconds"
for chart in timeline per-day points; do
  grep -Eq "<canvas id=\"$chart\"[^>]*box-sizing" "$work/dom.html" ||
    fail "the chart $chart was not drawn"
done

browser --window-size=1000,1600 --screenshot="$work/report.png" "file://$work/report.html" ||
  fail "no screenshot: $(tail -n 5 "$work/chromium.log")"
colours=$(convert "$work/report.png" -format %k info: 2>/dev/null || echo 0)
[ "${colours:-0}" -gt 64 ] || fail "the screenshot is blank ($colours colours)"

desktop_test_finish "report in a browser: charts drawn, totals equal the CSV's"
