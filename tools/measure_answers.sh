#!/usr/bin/env bash
# Resident memory while a big nearby or sightings answer is read, for two builds side by
# side (the old code and the new). Each build directory holds quillfern and
# tools/measure_answers/measure_answers; a build of an older commit gets the measuring
# program by copying tools/measure_answers/ into its tree and adding it to tools/CMakeLists.txt.
#   tools/measure_answers.sh BEFORE_BUILD AFTER_BUILD [DISPLAY]
# For each build:
#   - measure_answers (the data store alone, offscreen): a 56 MB nearby answer (short records
#     over the shipped species, as a busy region's answer runs) and a 24 MB sightings answer,
#     each after an empty answer for the baseline; figures in MB: resident memory at the
#     request, its peak while the answer is read, after it, and after malloc_trim;
#   - with DISPLAY: the app itself on that X display (an Xvfb is started), its nearby answer
#     held back 8 s by the server so that the peak counts from the settled app.
# NEARBY_BYTES and SIGHTINGS_BYTES change the answers' sizes.
set -euo pipefail
before=$1 after=$2 display=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
nearby_bytes=${NEARBY_BYTES:-58720256}
sightings_bytes=${SIGHTINGS_BYTES:-25165824}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"

echo '{}' >"$work/rules.json"
python3 "$here/api_server.py" --rules "$work/rules.json" --log "$work/log.txt" >"$work/port.txt" &
for _ in $(seq 50); do grep -q PORT "$work/port.txt" 2>/dev/null && break; sleep 0.1; done
api="http://127.0.0.1:$(awk '{print $2}' "$work/port.txt")"
rules() { echo "$1" >"$work/rules.json"; }

echo "load: $(uptime)"
printf '%-8s %-22s %7s %7s %7s %8s %8s %10s\n' build answer start peak after trimmed "peak-start" "x answer"
row() { # build label answer-bytes "start .. count N" from measure_answers
    local b=$1 label=$2 bytes=$3 start peak after trimmed count
    read -r _ start _ peak _ after _ trimmed _ count <<<"$4"
    awk -v b="$b" -v l="$label ($count)" -v s="$start" -v p="$peak" -v a="$after" -v t="$trimmed" -v n="$bytes" \
        'BEGIN { printf "%-8s %-22s %7d %7d %7d %8d %8d %10s\n", b, l, s, p, a, t, p - s,
                 (n > 0 ? sprintf("%.1f", (p - s) / (n / 1048576)) : "-") }'
}
for which in before after; do
    dir=$before
    [ "$which" = after ] && dir=$after
    probe="$dir/tools/measure_answers/measure_answers"
    rules '{"/guide/nearby": {"status": 204}, "/quills/sightings": {"json": []}}'
    row "$which" "sightings, empty" 0 "$("$probe" sightings "$api" 2>/dev/null)"
    rules "{\"/guide/nearby\": {\"nearbyBytes\": $nearby_bytes}}"
    row "$which" "nearby $((nearby_bytes >> 20)) MB" "$nearby_bytes" "$("$probe" nearby "$api" 2>/dev/null)"
    rules "{\"/quills/sightings\": {\"sightingsBytes\": $sightings_bytes}}"
    row "$which" "sightings $((sightings_bytes >> 20)) MB" "$sightings_bytes" "$("$probe" sightings "$api" 2>/dev/null)"
done

[ -z "$display" ] && exit 0
Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
sleep 1
export DISPLAY=":$display"
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
status() { awk -v f="$2:" '$1 == f {print int($2 / 1024)}' "/proc/$1/status"; }
settle() { # waits until the resident memory of $1 stays within 2 MB for 3 s (at most 120 s)
    local last=-100 same=0 now
    for _ in $(seq 240); do
        now=$(status "$1" VmRSS)
        if [ $((now - last)) -le 2 ] && [ $((last - now)) -le 2 ]; then same=$((same + 1)); else same=0; fi
        [ $same -ge 6 ] && return
        last=$now
        sleep 0.5
    done
}
echo
echo "the app on display :$display, nearby answer held back 8 s"
printf '%-8s %-22s %7s %7s %7s %8s\n' build answer start peak after "peak-start"
for which in before after; do
    dir=$before
    [ "$which" = after ] && dir=$after
    for rule in "{\"status\": 204, \"delay\": 8}" "{\"nearbyBytes\": $nearby_bytes, \"delay\": 8}"; do
        rules "{\"/guide/nearby\": $rule}"
        : >"$work/log.txt"
        rm -rf "$work/documents" "$work/temporary"
        mkdir -p "$work/documents" "$work/temporary"
        "$dir/quillfern" --documents "$work/documents" --temporary "$work/temporary" --position 44.25,-72.5 \
            --setting "apiServer=$api" --setting contentServer=https://127.0.0.1:9/ >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 100); do grep -q /nearby "$work/log.txt" && break; sleep 0.1; done
        settle "$pid"
        start=$(status "$pid" VmRSS)
        echo 5 >"/proc/$pid/clear_refs" # the peak counts from here
        sleep 9
        settle "$pid"
        label="nearby, 204"
        [[ $rule == *nearbyBytes* ]] && label="nearby $((nearby_bytes >> 20)) MB"
        printf '%-8s %-22s %7d %7d %7d %8d\n' "$which" "$label" "$start" "$(status "$pid" VmHWM)" \
            "$(status "$pid" VmRSS)" $(($(status "$pid" VmHWM) - start))
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    done
done
echo "load: $(uptime)"
