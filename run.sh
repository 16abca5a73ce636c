#!/usr/bin/env bash
# Installs what is missing, builds the app (only the app: ./test.sh builds the tests) and
# starts it on the shipped content. Extra arguments go to the app: --device android|ios,
# --screen WxH, --lang CODE, --documents DIR, --temporary DIR, --setting KEY=VALUE,
# --position LAT,LNG, --photos DIR. --demo first starts tools/demo_server.py, points the app
# at it (with a position in Vermont unless one is given) and stops it when the app ends.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
demo=false
args=()
for a in "$@"; do
    if [ "$a" = --demo ]; then demo=true; else args+=("$a"); fi
done
"$top/scripts/setup.sh" app
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# The keychain: the session's unlocked one, else the simulator's own (no desktop prompt).
app=("$top/scripts/with_keyring.sh" "$top/build/quillfern")
if ! $demo; then
    exec "${app[@]}" "${args[@]}"
fi

out=$(mktemp)
trap 'kill "$server" 2>/dev/null || true; rm -f "$out"' EXIT
python3 -u "$top/tools/demo_server.py" >"$out" &
server=$!
for _ in $(seq 100); do
    grep -q '^PORT ' "$out" && break
    kill -0 "$server" 2>/dev/null || { echo "run.sh: the demo server did not start" >&2; exit 1; }
    sleep 0.1
done
port=$(sed -n 's/^PORT //p' "$out")
[ -n "$port" ] || { echo "run.sh: the demo server did not start" >&2; exit 1; }
base="http://127.0.0.1:$port"
echo "Demo server on $base (test account: demo / quillfern)"
position=(--position 44.26,-72.58)
for a in "${args[@]}"; do
    case $a in --position | --position-log) position=() ;; esac
done
"${app[@]}" --setting "apiServer=$base/" --setting "contentServer=$base/" \
    --setting "mapTileURL=$base/tiles/{z}/{x}/{y}.png" --setting "mapTileAttribution=Demo tiles" \
    --setting "geocoderURL=$base/geocode/" \
    "${position[@]}" "${args[@]}"
