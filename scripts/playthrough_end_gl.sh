#!/bin/sh
# The playthrough's second run (tests/e2e/playthrough_end.txt) on the OpenGL
# device, for its pictures: a demo folder with the line log on and the
# voices off, slot 1 holding the story's last stretch, seed 1, and a shot at
# each named point.
# Usage: scripts/playthrough_end_gl.sh BUILD_DIR OUT_DIR [PART1_DIR]
# PART1_DIR: the first run's TAV_001.SAV and TAV_SYS.SAV (the test build
# keeps them in BUILD_DIR/playthrough/part1); without it the game is made by
# the story's preset (mksave story_end).
# The program's exit code, out.txt and LOG.TXT are left in OUT_DIR.
set -e
build=$1
out=$2
part1=$3
[ -n "$build" ] && [ -n "$out" ] || { echo "usage: $0 BUILD_DIR OUT_DIR [PART1_DIR]" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/rt" "$work/config"
chmod 700 "$work/rt"
out=$(cd "$out" && pwd)
ASAN_OPTIONS=detect_leaks=0 "$build/tav_demodata" "$work/game" "$src" > /dev/null
if [ -n "$part1" ]; then
    cp "$part1/TAV_SYS.SAV" "$work/game/TAV_SYS.SAV"
    ASAN_OPTIONS=detect_leaks=0 "$build/mksave" --story-end "$part1/TAV_001.SAV" "$work/game/TAV_001.SAV"
else
    ASAN_OPTIONS=detect_leaks=0 "$build/mksysfile" "$work/game/TAV_SYS.SAV" --preset
    # As the first run leaves it: the gallery row (3, 1) and event 404 seen
    # (+0x52ec + 16 x 3 + 1, +0x72ec + 404).
    printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=21277 conv=notrunc 2> /dev/null
    printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=29824 conv=notrunc 2> /dev/null
    ASAN_OPTIONS=detect_leaks=0 "$build/mksave" story_end "$work/game/TAV_001.SAV" "あい"
fi
# The line log switch (+0x4d8, a word) on and the voices (+0x30, a byte) off.
printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=1240 conv=notrunc 2> /dev/null
printf '\000' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=48 conv=notrunc 2> /dev/null
cp "$build/tav" "$work/game/tav"
script="$src/tests/e2e/playthrough_end.txt"
points="330:11_follow_up 440:12_staff_roll 520:13_after_ending 610:14_clear_bonus 880:15_root 960:16_wars \
1150:17_four_seat_selection 1210:18_four_seat_table 5000:19_four_seat_hand 17380:20_four_seat_result \
17850:21_title 17940:22_gallery 18020:23_gallery_scenes"
frames=18040
shots=""
for point in $points; do
    shots="$shots${shots:+,}${point%%:*}:$out/${point#*:}.png"
done
status=0
(cd "$work/game" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=gl \
    ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/rt" \
    TAV_SEED=1 TAV_WATCHDOG=1500 TAV_FRAMES=$frames TAV_INPUT="$script" \
    TAV_SHOT="$shots" ./tav > "$out/out.txt" 2>&1) || status=$?
cp "$work/game/LOG.TXT" "$out/LOG.TXT" 2> /dev/null || true
echo "exit $status; pictures in $out"
exit $status
