#!/usr/bin/env bash
# The HTML report of a two-machine journal opened in headless Chromium, as a user's browser
# opens it: every chart is drawn (Chart.js sized its canvas), the screenshot is not blank and
# shows each application in the colour the page gives it, and the page's total equals the sum
# of the CSV report's seconds. Every format reads the same under German and French as under
# "C" (a decimal comma in the chart data left every chart blank); the page checked in the
# browser is the German one. Runs inside with-desktop-session.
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
# scripts/install-deps test generates them.
for locale in de_DE.UTF-8 fr_FR.UTF-8; do
  locale -a | grep -qix "${locale%%.*}.utf8" ||
    fail "the locale $locale is missing (scripts/install-deps test)"
done
for format in text csv json html; do
  LC_ALL=C report --format "$format" >"$work/C.$format" 2>>"$work/locale.err" ||
    fail "the $format report failed under C: $(cat "$work/locale.err")"
  for locale in de_DE.UTF-8 fr_FR.UTF-8; do
    LC_ALL=$locale report --format "$format" >"$work/$locale.$format" 2>>"$work/locale.err" ||
      fail "the $format report failed under $locale"
    cmp -s "$work/C.$format" "$work/$locale.$format" ||
      fail "the $format report under $locale differs from C's: $(diff "$work/C.$format" \
        "$work/$locale.$format" | grep -m 2 '^[<>]' | cut -c1-160)"
  done
done
LC_ALL=de_DE.UTF-8 report --format html --output "$work/report.html" 2>"$work/html.err" ||
  fail "the HTML report failed: $(cat "$work/html.err")"
grep -q '"spans":\[\[0,9.0000,9.0833,' "$work/report.html" ||
  fail "the page's timeline is not in hours with a decimal point"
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
# Each application in its one colour, in the timeline and the per-day bars alike: the
# screenshot holds many pixels of each colour the page gives its applications.
app_colours=$(grep -o '"stackColours":\[[^]]*\]' "$work/report.html" | grep -o '#[0-9a-f]\{6\}')
[ "$(echo "$app_colours" | sort -u | wc -l)" = 2 ] ||
  fail "the page gives its two applications the colours '$app_colours'"
for colour in $app_colours; do
  pixels=$(convert "$work/report.png" -fill black +opaque "$colour" -fill white -opaque "$colour" \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)
  [ "${pixels:-0}" -gt 2000 ] || fail "the charts show $pixels pixels of the colour $colour"
done

desktop_test_finish "report in a browser: the same bytes in German, French and C, charts drawn in the applications' colours, totals equal the CSV's"
