#!/bin/sh
# The hovered states, for review: for every screen and camp page, shots of
# the real program on the demo data with the pointer resting on each of its
# items in turn (what lights, and where, under the pointer), and one contact
# sheet of them all. The title and its slot screen run from a fresh start;
# every other screen from the camp2 preset in slot 1, loaded from the title
# (tests/e2e/camp_load.txt), the menus opening on the screen with TAV_MENU.
# The screens and the points the pointer rests on are the table below.
# Usage: scripts/hover_shots.sh BUILD_DIR OUT_DIR [SCREEN...]
# Shots are OUT_DIR/SCREEN_K.png (K the point's number, 0 the pointer off
# every item); the contact sheet is OUT_DIR/hover_sheet.png; each screen's
# LOG.TXT is left as OUT_DIR/SCREEN.log. A run that fails, or a log that
# says a picture or a glyph was missing, fails the script.
# With TAV_D3D9_BACKEND=null it runs headless on the in-memory device (the
# pictures are blank).
set -e
build=$1
out=$2
shift 2 || { echo "usage: $0 BUILD_DIR OUT_DIR [SCREEN...]" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)

# name, TAV_MENU value (- the title, no slot), the frame the screen takes
# input, then the points (x,y) the pointer rests on, one after another.
table='
title   -     150 320,360 320,440 320,520 320,600
slots   load  200 640,90 640,270 640,450 640,630
root    23    310 128,134 128,234 128,334 128,434 128,534 128,634
vs      0     310 267,64 459,172 75,388 299,280 1013,64 1026,611 276,660 516,660
p4      1     310 580,672 620,672 660,672 700,672 1026,611
rank    5     310 500,32 500,232 500,432 1083,688
sp      6     310 433,650 540,650 860,650 485,695 1016,695 1026,611 180,612
pp      8     310 530,612 590,612 655,612 1026,611
party   16    310 88,68 88,140 88,212 256,152 512,152 768,152 152,400 200,400
guide   3     310 640,40 640,160 640,300 640,460 640,620
faq     29    310 640,40 640,160 640,300 640,460 640,620
camp1   2,1   310 60,20 180,20 300,20 420,20 100,116 180,116 260,116
camp2   2,2   310 100,116 180,116 260,116 700,200 700,400 900,600
camp3   2,3   310 100,116 180,116 700,200 700,400 900,600
camp4   2,4   310 100,116 180,116 700,200 700,400 900,600
camp5   2,5   310 100,116 180,116 700,200 700,400 900,600
camp6   2,6   310 100,116 180,116 700,200 700,400 900,600
camp7   2,7   310 100,116 180,116 700,200 700,400 900,600
camp8   2,8   310 100,116 180,116 700,200 700,400 900,600
camp12  2,12  310 100,116 180,116 700,200 700,400 900,600
camp13  2,13  310 100,116 180,116 700,200 700,400 900,600
camp14  2,14  310 100,116 180,116 700,200 700,400 900,600
camp16  2,16  310 100,116 180,116 700,200 700,400 900,600
camp17  2,17  310 100,116 180,116 700,200 700,400 900,600
'
want=" $* "
. "$src/scripts/playthrough_lib.sh"
pt_folder
cp "$build/tav" "$work/game/tav"
# The line log on (system file +0x4d8), for the pictures or glyphs missed.
printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=1240 conv=notrunc 2> /dev/null
cp "$work/game/TAV_SYS.SAV" "$work/sys.sav"
status=0
while read -r name menu start points; do
    [ -n "$name" ] || continue
    [ $# -eq 0 ] || case "$want" in *" $name "*) ;; *) continue ;; esac
    # Each run starts from the same system file and slot.
    cp "$work/sys.sav" "$work/game/TAV_SYS.SAV"
    rm -f "$work/game/TAV_001.SAV" "$work/game/LOG.TXT"
    : > "$work/input.txt"
    if [ "$menu" != "-" ]; then
        ASAN_OPTIONS=detect_leaks=0 "$build/mksave" camp2 "$work/game/TAV_001.SAV" > /dev/null
        # The title's load row: the slot screen, then slot 1 (but for the
        # slot screen itself).
        printf '150 move 300 430\n152 click left\n' >> "$work/input.txt"
        [ "$menu" = "load" ] || printf '175 move 640 90\n178 click left\n' >> "$work/input.txt"
    fi
    # The pointer off every item first, then on each point for 20 frames,
    # the shot taken on the tenth.
    f=$start
    shots="$((f - 2)):$out/${name}_0.png"
    printf '%d move 1279 719\n' $((f - 20)) >> "$work/input.txt"
    k=1
    for p in $points; do
        printf '%d move %s %s\n' $f "${p%,*}" "${p#*,}" >> "$work/input.txt"
        shots="$shots,$((f + 10)):$out/${name}_$k.png"
        f=$((f + 20))
        k=$((k + 1))
    done
    menu_env=""
    case "$menu" in -|load) ;; *) menu_env="TAV_MENU=$menu" ;; esac
    (cd "$work/game" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        TAV_D3D9_BACKEND="${TAV_D3D9_BACKEND:-gl}" ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work/rt" TAV_SEED=1 TAV_FRAMES=$f $menu_env TAV_INPUT="$work/input.txt" \
        TAV_SHOT="$shots" ./tav > "$work/out.txt" 2>&1) ||
        { echo "$name: the program failed" >&2; cat "$work/out.txt" >&2; exit 1; }
    cp "$work/game/LOG.TXT" "$out/$name.log" 2> /dev/null || true
    echo "$name: $((k - 1)) points"
done << EOF
$table
EOF

# One sheet, screen by screen in the table's order.
sheet=""
for name in $(echo "$table" | awk 'NF { print $1 }'); do
    sheet="$sheet $(ls "$out/${name}"_*.png 2> /dev/null | sort -V | tr '\n' ' ')"
done
# shellcheck disable=SC2086
ASAN_OPTIONS=detect_leaks=0 "$build/contact_sheet" "$out/hover_sheet.png" 6 $sheet || status=1
pt_missing "hover shots" "$out"/*.log || status=1
echo "contact sheet: $out/hover_sheet.png"
exit $status
