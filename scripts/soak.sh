#!/usr/bin/env bash
# The random-input soak: the real game under tavmonkey's seeded random player
# on the sanitizer build, every save preset in turn, as many runs at once as
# there are cores, for MINUTES minutes. Prints the runs, frames and failures,
# and the folders of the failures (tavmonkey --replay DIR repeats one).
#
# Usage: scripts/soak.sh MINUTES [FRAMES_PER_RUN] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES=${1:?usage: scripts/soak.sh MINUTES [FRAMES_PER_RUN] [OUT_DIR]}
FRAMES=${2:-20000}
OUT=${3:-build/soak}
BUILD=build/test
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_SANITIZE=ON
fi
cmake --build "$BUILD" --target tav tavmonkey
mkdir -p "$OUT"
JOBS=$(nproc)
END=$(( $(date +%s) + MINUTES * 60 ))
seed=$(( $(date +%s) % 1000000 ))
runs=0 frames=0 failures=0
failed=()
export ASAN_OPTIONS=detect_leaks=0  # tavmonkey's own exit; the game's runs set their own
while [ "$(date +%s)" -lt "$END" ]; do
  # One round: a run per core, the presets in turn.
  summary=$("$BUILD/tavmonkey" --runs "$JOBS" --jobs "$JOBS" --frames "$FRAMES" --seed "$seed" --out "$OUT" \
            | tee -a "$OUT/runs.jsonl" | tail -n 1) || true
  r=$(sed -n 's/.*"runs":\([0-9]*\).*/\1/p' <<< "$summary")
  f=$(sed -n 's/.*"frames":\([0-9]*\).*/\1/p' <<< "$summary")
  k=$(sed -n 's/.*"failures":\([0-9]*\).*/\1/p' <<< "$summary")
  runs=$((runs + ${r:-0})); frames=$((frames + ${f:-0})); failures=$((failures + ${k:-0}))
  while read -r dir; do [ -n "$dir" ] && failed+=("$dir"); done < <(grep -o '"dir":"[^"]*"' <<< "$(tail -n "$((JOBS + 1))" "$OUT/runs.jsonl")" | cut -d'"' -f4)
  seed=$((seed + JOBS))
done
echo "runs $runs, frames $frames, failures $failures"
for dir in "${failed[@]}"; do echo "failed: $dir"; done
[ "$failures" -eq 0 ]
