#!/bin/sh
# The screen tour, for review: a picture of every screen a player reaches,
# from the title through the name entry, slots, start partner, story, root
# menu, selection scenes, talk, both tables (deal, turn, call, riichi, win,
# draw, result), every camp page, the gallery, the ending and its roll; and
# one contact sheet of them all. It runs the two playthrough scripts and the
# camp pages on the demo data, then fails when any LOG.TXT says a screen
# asked for a picture no archive holds ("tex: no picture") or drew a
# character no font holds ("vg_font: no glyph").
# Usage: scripts/screen_tour.sh BUILD_DIR OUT_DIR
# With TAV_D3D9_BACKEND=null it runs headless on the in-memory device (the
# pictures are blank; the check of the logs is the point).
# The contact sheet is OUT_DIR/contact_sheet.png.
set -e
build=$1
out=$2
[ -n "$build" ] && [ -n "$out" ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
status=0
"$src/scripts/playthrough_gl.sh" "$build" "$out/part1" || status=1
"$src/scripts/playthrough_end_gl.sh" "$build" "$out/part2" || status=1
"$src/scripts/camp_shots.sh" "$build" "$out/camp" 1 2 3 4 5 6 7 8 12 13 14 16 17 > /dev/null || status=1
[ $status -eq 0 ] || echo "screen tour: a run failed (see out.txt in $out/part1, $out/part2)" >&2

# One sheet: the runs' pictures in the order a player meets them.
shots=$(ls "$out/part1"/*.png "$out/part2"/*.png 2> /dev/null; ls "$out/camp"/*.png 2> /dev/null | sort -V)
ASAN_OPTIONS=detect_leaks=0 "$build/contact_sheet" "$out/contact_sheet.png" 6 $shots || status=1

# What the screens asked for and did not get.
. "$src/scripts/playthrough_lib.sh"
pt_missing "screen tour" "$out/part1/LOG.TXT" "$out/part2/LOG.TXT" "$out/camp"/*.log || status=1
echo "contact sheet: $out/contact_sheet.png"
exit $status
