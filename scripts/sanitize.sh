#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
#   scripts/sanitize.sh [clang++|g++]      (default clang++; build folder build-asan-clang or build-asan-gcc)
# Leaks inside system libraries are suppressed (tests/sanitizers/lsan.supp). The web engine's
# own code deletes some objects through a base of another size, so that one check is off.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cxx=${1:-clang++}
case "$cxx" in g++*) name=gcc ;; *) name=clang ;; esac
dir="$top/build-asan-$name"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILL_BENCH=OFF -DCMAKE_CXX_COMPILER="$cxx" \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
nice cmake --build "$dir" -j4
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=new_delete_type_mismatch=0
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1
cd "$dir"
ctest --output-on-failure -j4 --timeout 900
