# Shared steps of the playthrough's GL scripts (sourced, not run): a scratch
# game folder with the demo data, the system file's line log on and voices
# off (as the e2e tests set them), and the run with a shot at each named
# point. Expects $build, $out and $src; sets $work. The device is OpenGL
# unless TAV_D3D9_BACKEND names another (null: headless, as the tests run).
# The run's peak resident memory is said with its exit code (it moves by a
# few MB from run to run).

pt_folder() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$out" "$work/rt" "$work/config"
    chmod 700 "$work/rt"
    out=$(cd "$out" && pwd)
    ASAN_OPTIONS=detect_leaks=0 "$build/tav_demodata" "$work/game" "$src" > /dev/null
}

# pt_missing WHAT LOG...: says (on stderr, under WHAT) every picture no
# archive held and every character no font held that the logs name, and
# fails when there is one.
pt_missing() {
    what=$1
    shift
    missing=$(cat "$@" 2> /dev/null | grep -E "^(tex: no picture|vg_font: no glyph)" | sort | uniq -c || true)
    [ -z "$missing" ] && return 0
    echo "$what: missing pictures or glyphs:" >&2
    echo "$missing" >&2
    return 1
}

# The line log switch (+0x4d8, a word) on and the voices (+0x30, a byte) off.
pt_log_on_voices_off() {
    printf '\001' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=1240 conv=notrunc 2> /dev/null
    printf '\000' | dd of="$work/game/TAV_SYS.SAV" bs=1 seek=48 conv=notrunc 2> /dev/null
}

# pt_run SEED FRAMES SCRIPT "FRAME:NAME ...": exits with the program's code,
# leaving out.txt and LOG.TXT in $out.
pt_run() {
    cp "$build/tav" "$work/game/tav"
    shots=""
    for point in $4; do
        shots="$shots${shots:+,}${point%%:*}:$out/${point#*:}.png"
    done
    status=0
    # The peak resident memory: GNU time's when it is there, else the most
    # the frame log saw at a frame's end (OpenGL only: a frame's CPU, whether
    # it was skipped, and the resident set in KiB, one line a frame).
    timer=""
    [ -x /usr/bin/time ] && timer="/usr/bin/time -f %M -o $work/peak_kb"
    (cd "$work/game" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND="${TAV_D3D9_BACKEND:-gl}" \
        ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/rt" \
        TAV_SEED=$1 TAV_WATCHDOG=1500 TAV_FRAMES=$2 TAV_INPUT="$3" \
        TAV_D3D9_FRAME_STATS="$out/frame_stats.txt" TAV_SHOT="$shots" $timer ./tav > "$out/out.txt" 2>&1) || status=$?
    cp "$work/game/LOG.TXT" "$out/LOG.TXT" 2> /dev/null || true
    peak_kb=""
    if [ -s "$work/peak_kb" ]; then
        peak_kb=$(tail -n 1 "$work/peak_kb")
    elif [ -s "$out/frame_stats.txt" ]; then
        peak_kb=$(awk '$3 > m { m = $3 } END { print m }' "$out/frame_stats.txt")
    fi
    echo "exit $status; pictures in $out${peak_kb:+; peak resident memory $((peak_kb / 1024)) MB}"
    exit $status
}
