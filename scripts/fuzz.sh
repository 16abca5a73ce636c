#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for a fixed time on a copy of its seed corpus in fuzz/corpus/.
#   scripts/fuzz.sh [seconds per target] [target...]     (default 20 s, every target)
# Fails when a target crashes, leaks, hangs (10 s on one input) or runs out of memory; the
# input that did it is kept in build-fuzz/findings/<target>/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
dir="$top/build-fuzz"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_FUZZ=ON -DQUILL_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
nice cmake --build "$dir" -j"${FUZZ_JOBS:-4}" --target fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(cd "$top/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
export ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# In memory where there is room: the stores write their files through fsync.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export TMPDIR=$scratch # the targets' scratch editions go with it

run_one() { # target -> one line: runs and result
    local t=$1 name=${1#fuzz_} corpus dict log
    corpus="$scratch/corpus-$name"
    mkdir -p "$corpus" "$dir/findings/$t"
    [ -d "$top/fuzz/corpus/$name" ] && cp -r "$top/fuzz/corpus/$name/." "$corpus/"
    dict=$top/fuzz/dict/$name.dict
    [ -f "$dict" ] || dict=$top/fuzz/dict/json.dict
    log="$dir/findings/$t/log.txt"
    if "$dir/fuzz/$t" "$corpus" -dict="$dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/findings/$t/" >"$log" 2>&1; then
        echo "fuzz $t: $(awk '/^stat::number_of_executed_units/ {print $2}' "$log") runs in ${seconds} s, clean"
    else
        echo "fuzz $t: FAILED (log and input in $dir/findings/$t/)"
        tail -40 "$log"
        return 1
    fi
}
export -f run_one
export top dir scratch seconds
# A few targets at a time: the machine is shared.
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_PARALLEL:-4}" -I{} bash -c 'run_one {}' ||
    { echo "fuzz: a target failed" >&2; exit 1; }
