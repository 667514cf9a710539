#!/bin/sh
# The e2e playthrough's script (tests/e2e/playthrough.txt) on the OpenGL
# device, for its pictures: a fresh demo folder with the line log on and the
# voices off (as the test sets them), seed 1, and a shot at each named point.
# Usage: scripts/playthrough_gl.sh BUILD_DIR OUT_DIR
# The program's exit code, out.txt and LOG.TXT are left in OUT_DIR.
set -e
build=$1
out=$2
[ -n "$build" ] && [ -n "$out" ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
. "$src/scripts/playthrough_lib.sh"
pt_folder
ASAN_OPTIONS=detect_leaks=0 "$build/mksysfile" "$work/game/TAV_SYS.SAV" --preset
pt_log_on_voices_off
pt_run 1 5300 "$src/tests/e2e/playthrough.txt" "148:01_title 190:02_name_entry 215:03_slots 425:04_start_partner \
500:05_intro 910:06_root 1120:07_opponents 1220:08_talk 1290:09_deal_window 1585:10_turn_window 1700:11_poisoned \
3150:12_last_draws 4201:13_follow_up 4351:14_companion 4411:15_news 4571:16_party 4701:17_root_after 4821:18_camp \
4891:19_featured 5001:20_root_saved"
