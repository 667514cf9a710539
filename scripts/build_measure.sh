#!/usr/bin/env bash
# Measures a cold sanitizer build and test run the way CI meets it: a fresh
# clone of this checkout's HEAD, the compiler cache off, on N cores.
#   scripts/build_measure.sh [N] [ctest arguments...]
# Prints the build's CPU and wall time, the build folder's size and the test
# time. The clone goes in a temporary folder, removed at the end
# (TAV_MEASURE_KEEP=1 keeps it). TAV_MEASURE_FIRST_CPU=K uses cores K.. instead
# of 0.., to keep the run away from other work on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
CORES=${1:-2}
shift || true
NPROC=$(nproc)
if [ "$CORES" -gt "$NPROC" ]; then CORES=$NPROC; fi
FIRST=${TAV_MEASURE_FIRST_CPU:-0}
CPUS="$FIRST-$((FIRST + CORES - 1))"

WORK=$(mktemp -d /tmp/tav_measure.XXXXXX)
# A failed test run keeps the clone, so its LastTest.log can be read.
cleanup() {
  if [ "${TAV_MEASURE_KEEP:-0}" != 1 ] && [ "${status:-0}" = 0 ]; then rm -rf "$WORK"
  else echo "kept $WORK" >&2; fi
}
trap cleanup EXIT
git clone -q --no-hardlinks . "$WORK/src"
# The shared test data lies beside the repository (beside the worktrees'
# folder for a worktree): the clone sees the same folder beside it.
for shared in ../shared ../../shared; do
  if [ -d "$shared/data" ]; then ln -s "$(cd "$shared" && pwd)" "$WORK/shared"; break; fi
done
cd "$WORK/src"
export CCACHE_DISABLE=1

now() { date +%s.%N; }

t0=$(now)
taskset -c "$CPUS" bash -c '
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_SANITIZE=ON >/dev/null
  /usr/bin/time -f "%U %S" -o ../build.cpu cmake --build build/test -j '"$CORES"' >../build.log 2>&1
' || { tail -30 "$WORK/build.log"; exit 1; }
t1=$(now)
# time(1) puts "Command exited with non-zero status N" above the figures.
read -r bu bs < <(tail -n 1 "$WORK/build.cpu")
size=$(du -sb build/test | cut -f1)

t2=$(now)
status=0
taskset -c "$CPUS" /usr/bin/time -f "%U %S" -o "$WORK/test.cpu" \
  ctest --test-dir build/test -j "$CORES" "$@" >"$WORK/test.log" 2>&1 || status=$?
t3=$(now)
sed -n '/tests passed/,$p' "$WORK/test.log" | head -40
read -r tu ts < <(tail -n 1 "$WORK/test.cpu")

python3 - "$CORES" "$bu" "$bs" "$t0" "$t1" "$size" "$t2" "$t3" "$status" "$tu" "$ts" <<'PY'
import sys
cores, bu, bs, t0, t1, size, t2, t3, status, tu, ts = sys.argv[1:]
bu, bs, t0, t1, t2, t3, tu, ts = map(float, (bu, bs, t0, t1, t2, t3, tu, ts))
print(f"cores           {cores}")
print(f"build CPU       {(bu + bs) / 60:.1f} min ({bu / 60:.1f} user, {bs / 60:.1f} sys)")
print(f"build wall      {(t1 - t0) / 60:.1f} min")
print(f"build size      {int(size) / 2**30:.2f} GiB")
print(f"test wall       {(t3 - t2) / 60:.1f} min")
print(f"test CPU        {(tu + ts) / 60:.1f} min ({tu / 60:.1f} user, {ts / 60:.1f} sys)")
# On a shared machine the wall times stretch with the other work: the CPU
# time over the cores is the wall the run would take on quiet cores.
print(f"quiet wall      {(bu + bs + tu + ts) / 60 / int(cores):.1f} min (CPU time / cores)")
print(f"total wall      {(t1 - t0 + t3 - t2) / 60:.1f} min")
print(f"tests           {'passed' if status == '0' else 'FAILED (exit ' + status + ')'}")
PY
exit "$status"
