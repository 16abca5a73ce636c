#!/usr/bin/env bash
# Runs a command with a Secret Service that stores secrets without asking the user anything
# outside the app: the session's own when it offers an unlocked default collection, else a
# private session bus with a keyring daemon of the simulator's own. That keyring lives in
# QUILL_KEYRING_DIR (default: ${XDG_DATA_HOME:-~/.local/share}/Quillfern/Quillfern/keyring), encrypted
# with a password made at its first use and kept beside it, readable by the user only.
#   scripts/with_keyring.sh COMMAND [ARGS...]
set -euo pipefail
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# Whether the session bus has a running Secret Service whose default collection is unlocked.
# A service that is not running is not asked: asking would start it, and it would prompt.
has_secret_service() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
unlocked_collection() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && has_secret_service || return 1
    local path
    path=$(dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
        org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null |
        awk '/object path/ {gsub(/"/, "", $3); print $3}')
    [ -n "$path" ] && [ "$path" != / ] || return 1
    dbus-send --session --print-reply --dest=org.freedesktop.secrets "$path" \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked \
        2>/dev/null | grep -q 'boolean false'
}

if [ "${1:-}" = --inside ]; then
    # On the private bus: the daemon with the simulator's keyring, then the command.
    dir=$2
    shift 2
    # Its control socket apart from any keyring daemon of the user's session.
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    XDG_DATA_HOME=$dir XDG_RUNTIME_DIR=$runtime gnome-keyring-daemon --unlock --components=secrets \
        <"$dir/password" >/dev/null
    # The daemon takes its name on the bus a moment after it has started.
    for _ in $(seq 100); do has_secret_service && break; sleep 0.05; done
    unlocked_collection || echo "with_keyring: the keyring in $dir did not open; sign-in cannot be saved" >&2
    status=0
    "$@" || status=$?
    exit $status
fi

if unlocked_collection; then
    exec "$@"
fi
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null; then
        echo "with_keyring: $tool is missing (scripts/setup.sh installs scripts/packages.txt)" >&2
        exit 127
    fi
done
dir=${QUILL_KEYRING_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/Quillfern/Quillfern/keyring}
mkdir -p "$dir"
chmod 700 "$dir"
if [ ! -s "$dir/password" ]; then
    # A keyring without its password never opens again: start afresh.
    rm -rf "$dir/keyrings"
    (umask 077 && head -c 24 /dev/urandom | base64 >"$dir/password")
fi
exec dbus-run-session --config-file="$(dirname "$self")/keyring-bus.conf" -- "$self" --inside "$dir" "$@"
