#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds: everything
# but the benchmarks, or with the argument "app" only the app (QUILL_BUILD_JOBS caps the
# build's jobs, default every core; QUILL_BENCH=ON builds the benchmarks too).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t wanted < <(grep -v '^#' "$top/scripts/packages.txt" | sed '/^\s*$/d')
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    # sudo drops the environment, so the front end goes through env.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
build="$top/build"
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_WERROR=$werror \
    -DQUILL_BENCH="${QUILL_BENCH:-OFF}" >/dev/null
targets=()
[ "${1:-}" = app ] && targets=(--target quillfern)
cmake --build "$build" -j "${QUILL_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
