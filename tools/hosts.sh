#!/usr/bin/env bash
# The host suite: real Linux hosts from Debian 12 drive the built plug-in headless, as a user would
# (insert, play, automate, save, close, reopen), each in a temporary HOME that never touches the
# user's folders: Ardour 7 (VST3 and LV2), jalv on a dummy JACK server (LV2, under the C locale and a
# comma-decimal one) and the standalone application on JACK. Run by tools/test.sh after the release
# suite; the hosts are installed by tools/bootstrap.sh.
#
#   tools/hosts.sh [BUILD_DIR]     (default: build/release)
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$repo/build/release}" && pwd)
started=$(date +%s)
failed=()

for host in ardour jalv standalone-jack; do
    echo "[hosts] $host"
    "$repo/tools/hosts/$host.sh" "$build" || failed+=("$host")
done

echo "[hosts] took $(($(date +%s) - started)) s"

if ((${#failed[@]} > 0)); then
    echo "[hosts] FAILED: ${failed[*]}"
    exit 1
fi
