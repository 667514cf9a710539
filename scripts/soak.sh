#!/usr/bin/env bash
# The random-input soak: the real game under tavmonkey's seeded random player
# on the sanitizer build, the save presets in turn, JOBS runs at once (the
# cores there are by default), for MINUTES minutes. A new run starts as soon
# as one ends; runs that started before the time is up are let finish.
# Prints the runs, frames and failures, and the folders of the failures
# (tavmonkey --replay DIR repeats one).
#
# Usage: scripts/soak.sh [-j JOBS] [-p PRESET,PRESET...] MINUTES [FRAMES_PER_RUN] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: scripts/soak.sh [-j JOBS] [-p PRESET,PRESET...] MINUTES [FRAMES_PER_RUN] [OUT_DIR]" >&2; exit 2; }
JOBS=$(nproc)
PRESETS=title,menus,camp,match,ending
while getopts "j:p:" opt; do
  case $opt in
    j) JOBS=$OPTARG ;;
    p) PRESETS=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
MINUTES=${1:-}
FRAMES=${2:-20000}
OUT=${3:-build/soak}
[[ $MINUTES =~ ^[0-9]+$ && $FRAMES =~ ^[0-9]+$ && $JOBS =~ ^[1-9][0-9]*$ ]] || usage
IFS=, read -r -a preset_list <<< "$PRESETS"
[ "${#preset_list[@]}" -gt 0 ] || usage
BUILD=build/test
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_SANITIZE=ON
fi
cmake --build "$BUILD" -j "$JOBS" --target tav tavmonkey tav_demodata
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
export ASAN_OPTIONS=detect_leaks=0  # tavmonkey's own exit; the game's runs set their own
# The demo folder of this build, refreshed: tavmonkey uses a folder that is
# there as it stands.
"$BUILD/tav_demodata" "$OUT/demo" "$PWD" > /dev/null
END=$(( $(date +%s) + MINUTES * 60 ))
first_seed=$(( $(date +%s) % 1000000 ))
LOG="$OUT/runs.$first_seed.jsonl"
: > "$LOG"

# Worker w takes runs w, w+JOBS, w+2*JOBS, ...: run n has seed first_seed+n
# and the n-th preset in turn.
worker() {
  local n=$1
  while [ "$(date +%s)" -lt "$END" ]; do
    local preset=${preset_list[$(( n % ${#preset_list[@]} ))]}
    local out line
    out=$("$BUILD/tavmonkey" --preset "$preset" --runs 1 --frames "$FRAMES" --seed $((first_seed + n)) \
            --data "$OUT/demo" --out "$OUT") || true
    line=${out%%$'\n'*}
    [[ $line == *'"seed"'* ]] ||
      line="{\"seed\":$((first_seed + n)),\"preset\":\"$preset\",\"frames\":0,\"ok\":false,\"why\":\"tavmonkey printed no run\"}"
    { flock 9; printf '%s\n' "$line" >&9; } 9>> "$LOG"
    n=$((n + JOBS))
  done
}
for ((w = 0; w < JOBS; ++w)); do worker "$w" & done
wait

runs=$(grep -c '"seed"' "$LOG" || true)
frames=$(sed -n 's/.*"frames":\([0-9]*\).*/\1/p' "$LOG" | awk '{s += $1} END {print s + 0}')
failures=$(grep -c '"ok":false' "$LOG" || true)
echo "runs $runs, frames $frames, failures $failures ($LOG)"
grep '"ok":false' "$LOG" | grep -o '"dir":"[^"]*"' | cut -d'"' -f4 | sed 's/^/failed: /' || true
[ "$failures" -eq 0 ]
