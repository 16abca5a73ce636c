#!/bin/bash
# The map benchmark (bench/bench_map.cpp) on the code before the marker layer and the tile
# workers and on this tree, one after the other, with the machine's load before each run.
#   tools/measure_map.sh [OLD_REVISION] [BUILD_DIR] [BENCHMARK_FILTER]
# OLD_REVISION defaults to the code before the tile workers and the marker layer; BUILD_DIR (default build)
# must be configured with -DQUILL_BENCH=ON. The old tree is built under a temporary folder
# with this tree's benchmark and tile server, which build and run against either. The old
# code takes seconds a frame to pan over 20,000 markers: its marker pans run OLD_FRAMES
# frames (30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The commit before the first one that had the tile store use workers.
old=${1:-$(git log --format=%H -S runInBackground -- platform/MapTiles.cpp | tail -1)^}
build=${2:-build}
filter=${3:-.}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

git archive "$old" | tar -x -C "$scratch"
cp bench/bench_map.cpp "$scratch/bench/"
cp tools/tile_server.py tools/localserver.py "$scratch/tools/"
quiet() { "$@" >"$scratch/log" 2>&1 || { tail -40 "$scratch/log" >&2; exit 1; }; }
quiet cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BENCH=ON \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
quiet ninja -C "$scratch/build" -j4 bench/bench_map
quiet ninja -C "$build" -j4 bench/bench_map

run() { # binary benchmark-filter [frames]
    local status=0
    BENCH_FRAMES=${3:-} "$1" --benchmark_filter="$2" >"$scratch/out" 2>&1 || status=$?
    grep -E '^(PlaceMarkers|PanMarkers|PanWhileTilesArrive)' "$scratch/out" | grep -E "$filter" || true
    if [ $status != 0 ]; then
        echo "$1 ended with status $status:"
        tail -5 "$scratch/out"
    fi
}
echo "== old ($(git rev-parse --short "$old"))"
uptime
run "$scratch/build/bench/bench_map" 'PlaceMarkers|PanWhileTilesArrive'
run "$scratch/build/bench/bench_map" 'PanMarkers' "${OLD_FRAMES:-30}"
echo "== new ($(git rev-parse --short HEAD))"
uptime
run "$build/bench/bench_map" .
uptime
