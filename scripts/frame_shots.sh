#!/bin/sh
# Seeded shots of the real program on OpenGL at ten named frames each of a
# played two-seat match (the player answering every window with Return and
# Escape) and of the story event DEMO_TOUR (a click every other frame), to
# show that a change to the drawing leaves every picture as it was; on the
# way every frame the OpenGL device draws in part or skips is drawn whole as
# well and compared (TAV_D3D9_FRAME_CHECK), a difference fails the run.
# Usage: scripts/frame_shots.sh BUILD_DIR OUT_DIR
#        scripts/frame_shots.sh --compare DIR_A DIR_B   (exit 1 when a shot differs)
# Extra environment for the program comes from FRAME_SHOTS_ENV (for example
# TAV_D3D9_FULL_FRAMES=1, or SDL_VIDEODRIVER=x11 DISPLAY=:N for a visible
# window, where every frame shown in part is also checked against the whole
# window composed again).
set -e
table_frames="400 500 600 700 800 900 1000 1100 1200 1300"
event_frames="100 180 260 340 420 500 580 660 740 820"
if [ "$1" = "--compare" ]; then
    [ $# -eq 3 ] || { echo "usage: $0 --compare DIR_A DIR_B" >&2; exit 2; }
    bad=0
    for f in $table_frames; do set -- "$@" "table_$f.png"; done
    for f in $event_frames; do set -- "$@" "event_$f.png"; done
    a=$2
    b=$3
    shift 3
    for name in "$@"; do
        if ! cmp -s "$a/$name" "$b/$name"; then
            echo "differs: $name" >&2
            bad=1
        fi
    done
    [ $bad -eq 0 ] && echo "all $# shots equal"
    exit $bad
fi
build=$1
out=$2
[ -n "$build" ] && [ -n "$out" ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
. "$src/scripts/playthrough_lib.sh"
pt_folder
cp "$build/tav" "$work/game/tav"

shots() {
    list=""
    for f in $2; do list="$list${list:+,}$f:$out/$1_$f.png"; done
    echo "$list"
}
run() {
    (cd "$work/game" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=gl \
        ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/rt" \
        TAV_SEED=1 TAV_D3D9_FRAME_CHECK=1 $FRAME_SHOTS_ENV "$@" ./tav > "$work/out.txt" 2>&1) ||
        { echo "the program failed: $*" >&2; cat "$work/out.txt" >&2; exit 1; }
    # Every frame drawn in part is checked against the whole frame.
    if grep "d3d9 frame check" "$work/out.txt" >&2; then exit 1; fi
}

# The played table: slot 1 loaded from the title, TAV_MATCH starts the match.
ASAN_OPTIONS=detect_leaks=0 "$build/mksave" started "$work/game/TAV_001.SAV" > /dev/null
{
    printf '150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n'
    f=270
    while [ $f -lt 1300 ]; do
        printf '%d down Return\n%d up Return\n%d down Escape\n%d up Escape\n' $f $((f + 2)) $((f + 10)) $((f + 12))
        f=$((f + 20))
    done
} > "$work/table.txt"
run TAV_MATCH=0 TAV_INPUT="$work/table.txt" TAV_FRAMES=1300 TAV_SHOT="$(shots table "$table_frames")"

# The story event, its lines moved on by clicks.
rm -f "$work/game/TAV_001.SAV"
f=4
: > "$work/event.txt"
while [ $f -le 820 ]; do echo "$f click left" >> "$work/event.txt"; f=$((f + 2)); done
run TAV_EVENT=DEMO_TOUR TAV_INPUT="$work/event.txt" TAV_FRAMES=820 TAV_SHOT="$(shots event "$event_frames")"
ls "$out"/table_*.png "$out"/event_*.png | wc -l
