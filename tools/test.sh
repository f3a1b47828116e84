#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Works on a fresh Debian 12 machine: the
# bootstrap step installs what is missing first. Windows open on a virtual display when there is
# no real one (always under CI).
#
#   tools/test.sh            everything: the release suite, then the sanitizer and fuzzing runs
#   tools/test.sh --quick    the release suite only
set -euo pipefail

quick=false
if [[ "${1:-}" == "--quick" ]]; then
    quick=true
    shift
fi

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

"$repo/tools/bootstrap.sh"

preset=${BREVANE_PRESET:-release}
started=$(date +%s)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
built=$(date +%s)
echo "[test] build took $((built - started)) s"

run_ctest=(ctest --preset "$preset" -j "$(nproc)" "$@")

if [[ -z "${DISPLAY:-}" || "${CI:-}" == "true" ]]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "${run_ctest[@]}"
else
    "${run_ctest[@]}"
fi

echo "[test] tests took $(($(date +%s) - built)) s"

if ! $quick; then
    "$repo/tools/hardening.sh"
fi
