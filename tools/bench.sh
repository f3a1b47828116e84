#!/usr/bin/env bash
# Builds and runs the benchmarks: the chain per block in every scenario, then Brevane against the
# peer chain of open-source LV2 plug-ins (installed here, for the benchmark only).
#
#   tools/bench.sh [google-benchmark arguments...]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

"$repo/tools/bootstrap.sh"

peers=(calf-plugins x42-plugins)
missing=()
for p in "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target brevane_bench brevane_peer_bench

build/release/bin/brevane_bench "$@"
build/release/bin/brevane_peer_bench "$@"
