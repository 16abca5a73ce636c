#!/usr/bin/env bash
# Species accounts one after another: opens the first species of the list, swipes on to the
# next account COUNT-1 times, then goes back to the list. Prints the main process's resident
# memory after the first page, every 30 accounts and after leaving, the web engine's renderer
# processes (most at a time, and now), and the machine's load before and after.
#   tools/measure_accounts.sh APP DISPLAY [COUNT] [RESOURCES]
# APP: the built quillfern; DISPLAY: a free X display number, on which an Xvfb is started
# for the run; COUNT: accounts to open (default 90); RESOURCES: an edition folder with more
# than COUNT species (default: a synthetic edition written for the run).
# Needs Xvfb and xdotool (ImageMagick for screenshots). Each swipe waits SETTLE seconds
# (default 1.2) for the slide and the new page; EVERY (default 30) sets how often memory is
# printed; SHOTS=PREFIX saves a screenshot after every swipe, SHOT=FILE one at the end.
# Run it on a build of the old code and on the new one for a before and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app=$1 display=$2 count=${3:-90} resources=${4:-}
settle=${SETTLE:-1.2}
work=$(mktemp -d)
pid=""
# Each step on its own: the app's exit status would stop the trap before Xvfb goes.
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    if [ -n "${xvfb:-}" ]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
if [ -z "$resources" ]; then
    resources=$work/edition
    python3 "$root/tools/make_edition.py" --synthetic $((count + 30)) --out "$resources" >/dev/null
fi
Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
mkdir -p "$HOME" "$work/documents" "$work/temporary"
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

echo "load before: $(uptime)"
# Not a first run: no tutorial, straight to the species list; the content check fails at once.
printf '%s' "$(python3 -c "import json,sys; print(json.load(open(sys.argv[1])).get('appVersion','1.1.0'))" \
    "$root/resources/settings.json" 2>/dev/null || echo 1.1.0)" >"$work/documents/storedAppVersion.txt"
printf 'first' >"$work/documents/checkFirst.txt"
"$app" --documents "$work/documents" --temporary "$work/temporary" --resources "$resources" \
    --setting contentServer=http://127.0.0.1:9/ >"$work/app.log" 2>&1 &
pid=$!
sleep 6

main_rss() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status"; }
# Its parts: heap and other private memory, and pages of libraries and files read in.
main_parts() {
    awk '/^RssAnon:/ {a = $2} /^RssFile:/ {f = $2} /^RssShmem:/ {s = $2}
         END {printf "anonymous %.1f, files %.1f, shared %.1f", a / 1024, f / 1024, s / 1024}' "/proc/$pid/status"
}
# Renderers are forked by the web engine's sandboxed zygote (the one without
# --no-zygote-sandbox); every other web engine process is counted apart.
renderers() {
    local z n=0 c
    for z in $(pgrep -P "$pid"); do
        tr '\0' ' ' <"/proc/$z/cmdline" | grep -q -- '--type=zygote' || continue
        tr '\0' ' ' <"/proc/$z/cmdline" | grep -q -- '--no-zygote-sandbox' && continue
        c=$(pgrep -c -P "$z" || true)
        n=$((n + c))
    done
    echo "$n"
}

window=""
for w in $(xdotool search --pid "$pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -gt 100 ]; then window=$w; break; fi
done
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "species list: main process $(main_rss) MB"

# The first row sits a fifth of the way down; a press must outlast the list's press delay.
# Screen coordinates: an older build remakes its window when the first web view appears.
at() { xdotool mousemove $((X + $1)) $((Y + $2)); }
at $((WIDTH / 2)) $((HEIGHT / 5))
xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
sleep 4
first=$(main_rss)
most=$(renderers)
echo "account 1: main process $first MB ($(main_parts)), renderers $most"

# A swipe to the left over the scientific name (above the web view) moves to the next account.
y=$((HEIGHT * 10 / 100))
for i in $(seq 2 "$count"); do
    at $((WIDTH * 3 / 4)) "$y"
    xdotool mousedown 1
    for x in 65 55 45 35 25; do at $((WIDTH * x / 100)) "$y"; done
    xdotool mouseup 1
    sleep "$settle"
    [ -n "${SHOTS:-}" ] && import -window root "$SHOTS-$i.png"
    r=$(renderers)
    [ "$r" -gt "$most" ] && most=$r
    if [ $((i % ${EVERY:-30})) = 0 ]; then echo "account $i: main process $(main_rss) MB ($(main_parts)), renderers $r"; fi
done
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
last=$(main_rss)

xdotool key Escape # the back key: to the species list
sleep 4
echo "after leaving: main process $(main_rss) MB ($(main_parts)), renderers $(renderers)"
echo "growth over $count accounts: $(python3 -c "print(f'{$last - $first:.1f}')") MB; most renderers at a time: $most"
echo "load after: $(uptime)"
