#!/usr/bin/env bash
# Runs one test binary headless with a scratch home, so nothing touches the real one.
set -euo pipefail
keyring=0
audio=0
x11=0
if [ "${1:-}" = "--keyring" ]; then keyring=1; shift; fi
if [ "${1:-}" = "--audio" ]; then audio=1; shift; fi
if [ "${1:-}" = "--x11" ]; then x11=1; shift; fi
scratch=$(mktemp -d)
pulse=""
xserver=""
trap '[ -n "$pulse" ] && kill "$pulse" 2>/dev/null; [ -n "$xserver" ] && kill "$xserver" 2>/dev/null; rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CACHE_HOME="$scratch/cache" \
       XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
if [ $audio = 1 ] && command -v pulseaudio >/dev/null; then
    # A sound server of the test's own with a null sink: real playback with no sound card.
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        -L "module-null-sink sink_name=quill_null" -L module-native-protocol-unix >/dev/null 2>&1 &
    pulse=$!
    for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
fi
if [ $x11 = 1 ]; then
    # A display of the test's own, for what only a real window shows. Xvfb picks a free
    # number and writes it once it accepts clients; it writes nothing if it cannot start.
    command -v Xvfb >/dev/null || { echo "run-test: Xvfb is missing (scripts/packages.txt: xvfb)" >&2; exit 1; }
    mkfifo "$scratch/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xserver=$!
    read -r number <"$scratch/display" || true
    [ -n "${number:-}" ] || { echo "run-test: Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
fi
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ $keyring = 1 ]; then
    exec dbus-run-session -- sh -c 'eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"; export GNOME_KEYRING_CONTROL; exec "$@"' sh "$@"
fi
if [ -n "$xserver" ]; then
    # Not exec: the display goes when the test ends.
    status=0
    "$@" || status=$?
    exit $status
fi
exec "$@"
