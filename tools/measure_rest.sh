#!/bin/bash
# Main-thread wake-ups and CPU time of the app at rest, over 10 s: the app runs under an
# X server on DISPLAY, is left on the species list after a visit to a species account and
# back, then its main thread's voluntary context switches and user+system time are read
# from /proc before and after.
#   tools/measure_rest.sh [BINARY] [DISPLAY]   (defaults: build/quillfern, :12)
# Needs xdotool; start the X server first (Xvfb :12 -screen 0 1280x1024x24 &).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/quillfern}
export DISPLAY=${2:-:12}
seconds=10
documents=$(mktemp -d)
temporary=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$documents" "$temporary"' EXIT

# Not a first run: no tutorial, straight to the species list. The content server is a
# closed local port, so the launch's check fails at once.
version=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1])).get('appVersion','1.1.0'))" \
          "$root/resources/settings.json" 2>/dev/null || echo 1.1.0)
printf '%s' "$version" > "$documents/storedAppVersion.txt"
printf 'first' > "$documents/checkFirst.txt"
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
"$binary" --documents "$documents" --temporary "$temporary" \
    --setting contentServer=http://127.0.0.1:9/ >/dev/null 2>&1 &
pid=$!
sleep 6

window=""
for w in $(xdotool search --pid "$pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -gt 100 ]; then window=$w; break; fi
done
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# The first row of the list sits a quarter down the window; a press must outlast the
# list's press delay.
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 4))
xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
sleep 4
[ -n "${SHOTS:-}" ] && import -window root "$SHOTS-account.png"
xdotool key Escape # the back key
sleep 4
[ -n "${SHOTS:-}" ] && import -window root "$SHOTS-back.png"

read_task() { # prints "switches ticks"
    local sw ticks
    sw=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/task/$pid/status")
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat")
    echo "$sw $ticks"
}
read -r sw0 t0 < <(read_task)
sleep "$seconds"
read -r sw1 t1 < <(read_task)
hz=$(getconf CLK_TCK)
python3 - "$sw0" "$sw1" "$t0" "$t1" "$hz" "$seconds" <<'PY'
import sys
sw0, sw1, t0, t1, hz, s = map(float, sys.argv[1:])
cpu = (t1 - t0) / hz
print(f"main thread in {s:.0f} s at rest: {int(sw1 - sw0)} wake-ups, {cpu:.2f} s CPU ({100 * cpu / s:.1f}% of a core)")
PY
