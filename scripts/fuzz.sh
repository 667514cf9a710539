#!/usr/bin/env bash
# Builds the readers' fuzz programs with clang and libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer) in build/fuzz, writes the seed corpora with
# the format writers, and runs every target for SECONDS seconds (default 60).
# Any sanitizer report (undefined behaviour too) stops a target's run and
# keeps its input in build/fuzz/findings/TARGET/; the script then fails.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# On a shared machine, CMAKE_BUILD_PARALLEL_LEVEL=3 bounds the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

SECS=${1:-60}
shift || true
TARGETS=("$@")
# Every target fuzz/CMakeLists.txt builds (its TAV_FUZZ_TARGETS list).
if [ ${#TARGETS[@]} -eq 0 ]; then
  read -r -a TARGETS <<< "$(sed -n '/^set(TAV_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt |
    sed -e 's/set(TAV_FUZZ_TARGETS//' -e 's/)//' | tr '\n' ' ')"
fi

BUILD=build/fuzz
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAV_FUZZ=ON -DTAV_TESTS=OFF -DTAV_BENCH=OFF
fi
cmake --build "$BUILD" --target fuzz_corpus $(printf 'fuzz_%s ' "${TARGETS[@]}")

# The font sheet seeds go through fontconfig, whose cache is never freed.
ASAN_OPTIONS=detect_leaks=0 "$BUILD/fuzz_corpus" "$BUILD/seeds"
status=0
for t in "${TARGETS[@]}"; do
  mkdir -p "$BUILD/corpus/$t" "$BUILD/findings/$t"
  echo "== fuzz_$t for ${SECS}s"
  if ! "$BUILD/fuzz_$t" -max_total_time="$SECS" -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$BUILD/findings/$t/" "$BUILD/corpus/$t" "$BUILD/seeds/$t"; then
    echo "fuzz_$t: finding in $BUILD/findings/$t/"
    status=1
  fi
done
exit $status
