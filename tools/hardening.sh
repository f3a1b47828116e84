#!/usr/bin/env bash
# The sanitizer and fuzzing runs: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# each fuzz target for a while from its seed corpus, and the concurrency tests under ThreadSanitizer.
# Run by tools/test.sh (unless --quick); can be run on its own.
#
#   tools/hardening.sh [fuzz seconds per target, default 60]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
fuzz_seconds=${1:-60}

with_display()
{
    if [[ -z "${DISPLAY:-}" || "${CI:-}" == "true" ]]; then
        xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
    else
        "$@"
    fi
}

started=$(date +%s)
# The plug-in bundles are left out here: the release run already loads them in a host, and their
# wrappers are the slowest units to build with the sanitizers.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target brevane_tests brevane_concurrency_tests fuzz_targets
with_display ctest --preset asan -j "$(nproc)"
echo "[hardening] AddressSanitizer + UndefinedBehaviorSanitizer suite: $(($(date +%s) - started)) s"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$repo/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$repo/tests/sanitizers/ubsan.supp"

# A crash or a hang (over 10 s for one input) leaves its input in build/asan/fuzz/artifacts: add it
# to the corpus with a regression test. Each target takes inputs up to the size it meets for real.
mkdir -p build/asan/fuzz/artifacts
while read -r target max_len dictionary; do
    [[ -z "$target" || "$target" == \#* ]] && continue
    work=$(mktemp -d)
    cp tests/fuzz/corpus/"$target"/* "$work"/
    dict_option=()
    [[ "$dictionary" != "-" ]] && dict_option=(-dict="tests/fuzz/dict/$dictionary")
    echo "[hardening] fuzzing $target for $fuzz_seconds s, inputs up to $max_len bytes"
    with_display build/asan/fuzz/"$target" -max_total_time="$fuzz_seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=4096 "${dict_option[@]}" \
        -artifact_prefix=build/asan/fuzz/artifacts/"$target"- -print_final_stats=1 "$work" < /dev/null 2>&1 | tail -n 12
    rm -rf "$work"
done < tests/fuzz/targets.txt

started=$(date +%s)
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target brevane_concurrency_tests
# clang 14's ThreadSanitizer can fail to map its shadow memory when a library is unloaded at exit
# under full address-space randomisation; the tests run with randomisation off.
with_display setarch "$(uname -m)" -R ctest --preset tsan
echo "[hardening] ThreadSanitizer concurrency tests: $(($(date +%s) - started)) s"
