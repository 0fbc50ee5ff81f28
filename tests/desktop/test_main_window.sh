#!/usr/bin/env bash
# The real program as a user first meets it: its three default sounds are in the program
# folder, its window appears titled "Dwellmark", its tray icon docks in the tray host
# (trayer), and each of its six pages can be shown by clicking its tab. A screenshot of
# every page is written to $DWELLMARK_TEST_OUTPUT/screenshots/. Runs inside
# with-desktop-session.
set -u
. "$(dirname "$0")/desktop_test_lib.sh"
desktop_test_begin main-window
shots="${DWELLMARK_TEST_OUTPUT:?}/screenshots"

# ---- The default sounds: short, audible, well-formed PCM ----
for sound in defaultchime.wav poswindowsound.wav negwindowsound.wav; do
  python3 - "$program_dir/Sounds/$sound" <<'EOF' || fail "default sound $sound"
import array, sys, wave
with wave.open(sys.argv[1], "rb") as w:
    assert w.getsampwidth() == 2 and w.getnchannels() == 1, "not 16-bit mono"
    seconds = w.getnframes() / w.getframerate()
    assert 0.2 <= seconds <= 2.0, f"{seconds:.2f} s long"
    samples = array.array("h", w.readframes(w.getnframes()))
peak = max(abs(s) for s in samples)
assert 8000 <= peak < 32767, f"peak {peak}: silent or clipping"
assert abs(samples[0]) < 200 and abs(samples[-1]) < 200, "starts or ends with a click"
EOF
done

# ---- The program, copied to a fresh folder so its data files land there ----
folder="$work/program"
copy_program "$folder"
cp -r "$program_dir/Sounds" "$folder/Sounds"
launch_program "$folder" "$work/dwellmark.log"

if ! wait_until 150 has_main_window; then
  fail "no window titled Dwellmark appeared: $(cat "$work/dwellmark.log")"
  exit 1
fi
win=$(main_window)
[ "$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')" = "$pid" ] ||
  fail "the window titled Dwellmark is not the program's"
[ "$(xdotool getwindowname "$win")" = "Dwellmark" ] || fail "title is '$(xdotool getwindowname "$win")'"

# ---- The tray icon docks: one of the program's windows is embedded in trayer's window ----
trayer_windows=$(xdotool search --class trayer 2>/dev/null)
if [ -z "$trayer_windows" ]; then
  fail "no tray host runs"
elif ! wait_until 100 tray_icon_docked "$pid" "$win"; then
  fail "the tray icon did not dock in the tray"
fi

# ---- Each page by its tab, with a screenshot ----
mkdir -p "$shots"
xdotool windowactivate --sync "$win" 2>/dev/null
sleep 1
shot() { import -window "$win" "$shots/$1.png"; }
# The program opens on "About".
shot about
# The tabs' edges are the Glossy style's tab border colours, or the focus colour (two pixels
# wide) on the chosen tab while the tab bar has the focus; on a row through the tab bar each
# tab shows two such edges, its left and its right one.
tab_centres() {
  /usr/bin/convert "$shots/about.png" -crop 400x1+0+12 txt:- |
    awk 'NR > 1 && ($3 == "#8E9FB6" || $3 == "#6F86A6" || $3 == "#308CC6") {
           split($1, p, ","); print p[1] }' |
    awk '$1 != last + 1 { print } { last = $1 }' |
    awk '{ x[n++] = $1 } END { for (i = 0; i + 1 < n; i += 2) print int((x[i] + x[i + 1]) / 2) }'
}
mapfile -t centres < <(tab_centres)
if [ "${#centres[@]}" -ne 6 ]; then
  fail "found ${#centres[@]} tabs on the tab bar, not 6"
else
  pages=(windows applications days points settings)
  for i in 0 1 2 3 4; do
    xdotool mousemove --window "$win" "${centres[$i]}" 12 click 1
    sleep 0.7
    shot "${pages[$i]}"
  done
  # Every page looks different from every other one.
  all=(about "${pages[@]}")
  for ((a = 0; a < 6; a++)); do
    for ((b = a + 1; b < 6; b++)); do
      diff=$(/usr/bin/compare -metric AE "$shots/${all[$a]}.png" "$shots/${all[$b]}.png" null: 2>&1)
      [ "${diff%% *}" -gt 1000 ] 2>/dev/null || fail "pages ${all[$a]} and ${all[$b]} look alike ($diff)"
    done
  done
fi
for page in windows applications days points settings about; do
  [ -s "$shots/$page.png" ] || fail "no screenshot of $page"
done
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/dwellmark.log")"

desktop_test_finish "main window: title, tray icon, six pages with screenshots in $shots"
