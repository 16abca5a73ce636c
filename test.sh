#!/usr/bin/env bash
# Checks the layer rules, installs what is missing, builds, and runs every test headless; then
# the fuzz targets; then builds the tests again with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them all. Fails when a rule is broken, a test fails, a fuzz target finds a fault or a
# sanitizer reports.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/check_layers.sh"
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# The fuzz targets: a clang build of the parsers' libraries, then each target for a short
# fixed time on its seed corpus.
FUZZ_JOBS=$(nproc) "$top/scripts/fuzz.sh" "${QUILL_FUZZ_SECONDS:-20}"

# The sanitizer build and its run of every suite (clang).
"$top/scripts/sanitize.sh" clang++
