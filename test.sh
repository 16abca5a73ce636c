#!/usr/bin/env bash
# Checks the layer rules, installs what is missing, builds, and runs every test headless.
# Fails when a rule is broken or a test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/check_layers.sh"
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
