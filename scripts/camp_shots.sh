#!/bin/sh
# Shots of the camp pages no tab offers, from the real program on the demo
# data: a game folder is built, the camp2 preset written to slot 1, and for
# each page the program loads the slot with TAV_MENU=2,N and takes a shot
# (the load clicks are tests/e2e/camp_load.txt, which ScreenTour in test_e2e
# runs the same way, headless).
# Usage: scripts/camp_shots.sh BUILD_DIR OUT_DIR [PAGE...]
# Each page's LOG.TXT is left in OUT_DIR as camp_pageN.log.
set -e
build=$1
out=$2
shift 2 || { echo "usage: $0 BUILD_DIR OUT_DIR [PAGE...]" >&2; exit 2; }
pages=${*:-4 5 7 8 12 13 14 16 17}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/rt" "$work/config"
chmod 700 "$work/rt"
ASAN_OPTIONS=detect_leaks=0 "$build/tav_demodata" "$work/game" "$src" > /dev/null
cp "$build/tav" "$work/game/tav"
# The line log on (system file +0x4d8), for the pictures or glyphs missed.
printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=1240 conv=notrunc 2> /dev/null
for page in $pages; do
    ASAN_OPTIONS=detect_leaks=0 "$build/mksave" camp2 "$work/game/TAV_001.SAV" > /dev/null
    (cd "$work/game" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND="${TAV_D3D9_BACKEND:-gl}" \
        ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/rt" \
        TAV_SEED=1 TAV_FRAMES=300 TAV_MENU=2,$page TAV_INPUT="$src/tests/e2e/camp_load.txt" \
        TAV_SHOT=300:"$out/camp_page$page.png" ./tav > "$work/out$page.txt" 2>&1) ||
        { echo "page $page: the program failed" >&2; cat "$work/out$page.txt" >&2; exit 1; }
    cp "$work/game/LOG.TXT" "$out/camp_page$page.log" 2> /dev/null || true
    echo "$out/camp_page$page.png"
done
