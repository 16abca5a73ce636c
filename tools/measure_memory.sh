#!/usr/bin/env bash
# Resident memory of the app on an X display: at the species list, and after one
# description page is open (the web engine's processes included). Prints RSS and PSS in MB,
# summed over the app and every process below it.
#   tools/measure_memory.sh APP RESOURCES DISPLAY
# APP: the built quillfern; RESOURCES: an edition folder (resources/ or a synthetic one);
# DISPLAY: a free X display number, on which an Xvfb is started for the run.
# RENDER=software draws without OpenGL: on Xvfb, OpenGL is Mesa's llvmpipe, whose LLVM
# alone is about 44 MB resident from the first window on, which a phone's GPU driver is not.
set -euo pipefail
app=$1 resources=$2 display=$3
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
sleep 1
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [ "${RENDER:-}" = software ]; then
    export QT_XCB_GL_INTEGRATION=none QT_QUICK_BACKEND=software QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
fi

tree_pids() { # the process and all its descendants
    local p=$1
    echo "$p"
    for c in $(pgrep -P "$p"); do tree_pids "$c"; done
}
memory() { # "RSS PSS" in MB over the tree
    local rss=0 pss=0 p
    for p in $(tree_pids "$1"); do
        [ -r "/proc/$p/smaps_rollup" ] || continue
        rss=$((rss + $(awk '/^Rss:/ {print $2}' "/proc/$p/smaps_rollup")))
        pss=$((pss + $(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup")))
    done
    echo "$((rss / 1024)) $((pss / 1024))"
}
launch() {
    "$app" --documents "$work/documents" --temporary "$work/temporary" --resources "$resources" \
        --setting contentServer=https://127.0.0.1:9/ >/dev/null 2>&1 &
    pid=$!
}

mkdir -p "$work/documents" "$work/temporary"
# The first launch shows the tutorial; the second one the species list.
launch
sleep 6
kill "$pid"; wait "$pid" 2>/dev/null || true
launch
sleep 6
read -r rss pss < <(memory "$pid")
echo "species list: RSS $rss MB, PSS $pss MB"

# A tap on the first species row opens its description page.
window=$(xdotool search --pid "$pid" --onlyvisible | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT * ${ROW_FRACTION:-24} / 100))
xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
sleep 6
read -r rss pss < <(memory "$pid")
echo "after one description page: RSS $rss MB, PSS $pss MB"
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
kill "$pid"; wait "$pid" 2>/dev/null || true
