#!/usr/bin/env bash
# Whole demo matches in the real program, headless on the in-memory device:
# a started slot is loaded, TAV_MATCH starts the two-seat or the four-seat
# watched match, the two-seat played match with the player at the keys
# (Return and Escape every 20 frames answer every window and acknowledge
# every presentation, the run watch on), and the match plays to its end and
# back to the menus; or a scripted stretch of the played match (below). Each run must exit 0, its line-log trace must end on the final
# ranking (draw state 421 or 422), the menus must save the slot after it,
# and no two trace lines may stand more than 3,600 frames apart (the
# watchdog: a draw or act request that never changes).
#
# Usage: scripts/match_runs.sh [BUILD_DIR] [FRAMES]
# BUILD_DIR defaults to build/release (a sanitizer build takes a long time).
# RUNS (environment): the runs to play, of "two four played riichi riichi4"
# (all).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
FRAMES=${2:-40000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$BUILD/tav_demodata" "$WORK/game" > /dev/null
"$BUILD/mksysfile" "$WORK/game/TAV_SYS.SAV" --preset > /dev/null
# The line log on (+0x4d8) and the voices off (+0x030): waits end on timers.
printf '\x01' | dd of="$WORK/game/TAV_SYS.SAV" bs=1 seek=$((0x4d8)) conv=notrunc status=none
printf '\x00' | dd of="$WORK/game/TAV_SYS.SAV" bs=1 seek=$((0x30)) conv=notrunc status=none
cp "$BUILD/tav" "$WORK/game/tav"
mkdir -p "$WORK/config" "$WORK/runtime"

# The scripted two-seat run (seed 4, planned with scripts/played_plan.py):
# in the first hand the player declares riichi (frame 2271) and wins by
# tsumo (2706). Its trace must hold the player's riichi and then the
# player's win; the run stops a few frames after the win.
RIICHI_SCRIPT=tests/table/scripts/two_seat_riichi.txt
RIICHI_FRAMES=2800
# The scripted four-seat run (seed 6, slot 1 at the menus loaded, planned
# with MATCH=2 END=1 scripts/played_plan.py): a riichi (1747) and a ron
# (1865) in the first hand; then Return and Escape every 20 frames answer
# whatever waits to the match's end (14713). Its trace must hold both (the
# win and the riichi before it) and end like a whole match.
RIICHI4_SCRIPT=tests/table/scripts/four_seat_riichi.txt
RIICHI4_FRAMES=15013

fail=0
for run in "two 1" "four 3" "played 0" "riichi 0" "riichi4 2"; do
  set -- $run
  name=$1 row=$2
  case " ${RUNS:-two four played riichi riichi4} " in *" $name "*) ;; *) continue ;; esac
  rm -f "$WORK/game/LOG.TXT" "$WORK/game/TAV_002.SAV" "$WORK/game/TAV_001.SAV"
  "$BUILD/mksave" started "$WORK/game/TAV_002.SAV" > /dev/null
  slot=TAV_002
  printf '150 move 300 430\n152 click left\n190 move 640 270\n194 click left\n' > "$WORK/input.txt"
  watch=
  seed=1 frames=$FRAMES
  if [ "$name" = riichi ]; then
    cp "$RIICHI_SCRIPT" "$WORK/input.txt"
    seed=4 frames=$RIICHI_FRAMES watch="TAV_WATCHDOG=1800"
  elif [ "$name" = riichi4 ]; then
    cp "$RIICHI4_SCRIPT" "$WORK/input.txt"
    "$BUILD/mksave" menus "$WORK/game/TAV_001.SAV" テスト > /dev/null
    seed=6 frames=$RIICHI4_FRAMES watch="TAV_WATCHDOG=1800" slot=TAV_001
  elif [ "$row" = 0 ]; then
    awk -v end="$FRAMES" 'BEGIN { for (f = 270; f < end - 400; f += 20)
      printf "%d down Return\n%d up Return\n%d down Escape\n%d up Escape\n", f, f + 2, f + 10, f + 12 }' \
      >> "$WORK/input.txt"
    watch="TAV_WATCHDOG=1800"
  fi
  start=$(date +%s.%N)
  set +e
  (cd "$WORK/game" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=null \
     ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" \
     $watch TAV_SEED="$seed" TAV_MATCH="$row" TAV_FRAMES="$frames" TAV_INPUT="$WORK/input.txt" ./tav > "$WORK/out.txt" 2>&1)
  code=$?
  set -e
  end=$(date +%s.%N)
  verdict=ok
  if [ "${name#riichi}" != "$name" ]; then
    verdict=$(LC_ALL=C awk '
      /^trace .* act team 0 state 145 answer 167$/ { if (!won) riichi = $2 }
      /^trace .* act team 0 state [0-9]+ answer (376|352)$/ { if (!won) won = $2 }
      END {
        if (!riichi) { print "no riichi by the player"; exit }
        if (won <= riichi) { print "riichi at frame " riichi " but no win by the player after it"; exit }
        print "ok riichi at frame " riichi ", won at frame " won
      }' "$WORK/game/LOG.TXT")
  fi
  if [ "$name" != riichi ] && [ "${verdict#ok}" != "$verdict" ]; then
    verdict=$(LC_ALL=C awk -v limit=3600 -v slot="$slot" -v head="$verdict" '
      /^trace / { if (prev && $2 - prev > limit) { gap = gap " " prev "-" $2 } prev = $2; last = $0; n++ }
      $0 ~ "^save:.*" slot "\\.SAV" { if (last ~ /draw state 42[12] final/) saved = 1 }
      END {
        if (n == 0) { print "no trace"; exit }
        if (last !~ /draw state 42[12] final/) { print "trace ends with: " last; exit }
        if (!saved) { print "the menus did not save the slot after the match"; exit }
        if (gap != "") { print "requests stood still for more than " limit " frames:" gap; exit }
        print head (head == "ok" ? " " : ", ") n " trace lines, final at frame " prev
      }' "$WORK/game/LOG.TXT")
  fi
  printf '%s seats: exit %d, %s, %.1f s\n' "$name" "$code" "$verdict" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
  if [ "$code" -ne 0 ] || [ "${verdict#ok}" = "$verdict" ]; then
    fail=1
  fi
done
exit $fail
