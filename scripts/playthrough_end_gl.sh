#!/bin/sh
# The playthrough's second run (tests/e2e/playthrough_end.txt) on the OpenGL
# device, for its pictures: a demo folder with the line log on and the
# voices off, slot 1 holding the story's last stretch (before the match
# against the last opponent, which the script plays), seed 3, and a shot at
# each named point.
# Usage: scripts/playthrough_end_gl.sh BUILD_DIR OUT_DIR [PART1_DIR]
# PART1_DIR: the first run's TAV_001.SAV and TAV_SYS.SAV (the test build
# keeps them in BUILD_DIR/playthrough/part1); without it the game is made by
# the story's preset (mksave story_progress).
# The program's exit code, out.txt and LOG.TXT are left in OUT_DIR.
set -e
build=$1
out=$2
part1=$3
[ -n "$build" ] && [ -n "$out" ] || { echo "usage: $0 BUILD_DIR OUT_DIR [PART1_DIR]" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
. "$src/scripts/playthrough_lib.sh"
pt_folder
if [ -n "$part1" ]; then
    cp "$part1/TAV_SYS.SAV" "$work/game/TAV_SYS.SAV"
    ASAN_OPTIONS=detect_leaks=0 "$build/mksave" --story-progress "$part1/TAV_001.SAV" "$work/game/TAV_001.SAV"
else
    ASAN_OPTIONS=detect_leaks=0 "$build/mksysfile" "$work/game/TAV_SYS.SAV" --preset
    # As the first run leaves it: the gallery row (3, 1) and event 404 seen
    # (+0x52ec + 16 x 3 + 1, +0x72ec + 404).
    printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=21277 conv=notrunc 2> /dev/null
    printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=29824 conv=notrunc 2> /dev/null
    ASAN_OPTIONS=detect_leaks=0 "$build/mksave" story_progress "$work/game/TAV_001.SAV" "あい"
fi
pt_log_on_voices_off
script="$src/tests/e2e/playthrough_end.txt"
points="310:11_clear_bonus 380:12_root 565:13_opponent_16 600:14_talk 690:15_deal_window 1025:16_turn_window \
2600:17_last_draws 4954:18_follow_up 5064:19_staff_roll 5144:20_after_ending 5224:21_news 5474:22_opponents_after \
5564:23_root 5644:24_wars 5834:25_four_seat_selection 5894:26_four_seat_table 9615:27_four_seat_hand \
46196:28_four_seat_result 46696:29_title 46786:30_gallery 46866:31_gallery_scenes"
pt_run 3 46886 "$script" "$points"
