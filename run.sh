#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app on the shipped content.
# Extra arguments go to the app: --device android|ios, --screen WxH, --lang CODE,
# --documents DIR, --temporary DIR, --setting KEY=VALUE.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# The keychain: the session's unlocked one, else the simulator's own (no desktop prompt).
exec "$top/scripts/with_keyring.sh" "$top/build/quillfern" "$@"
