#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Works on a fresh Debian 12 machine: the
# bootstrap step installs what is missing first. Windows open on a virtual display when there is
# no real one (always under CI).
#
#   tools/test.sh            everything: the release suite, the real hosts (tools/hosts.sh) and the
#                            packages (tools/package.sh --check), then the sanitizer and fuzzing runs
#   tools/test.sh --quick    the release suite, the real hosts and the packages only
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
configure_preset=$preset
# CI builds the release folder with warnings as errors.
if [[ "$preset" == release && "${CI:-}" == "true" ]]; then
    configure_preset=ci
fi
started=$(date +%s)
cmake --preset "$configure_preset" >/dev/null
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

if [[ "$preset" == release ]]; then
    "$repo/tools/hosts.sh" "$repo/build/release"
    # The .deb and the tarball from this build, checked unpacked and installed into a scratch HOME.
    "$repo/tools/package.sh" --check
fi

if ! $quick; then
    "$repo/tools/hardening.sh"
fi
