#!/usr/bin/env bash
# Checks the built VST3 and LV2 bundles in Ardour 7 (Debian's `ardour`), without a display:
# Ardour's headless Lua tool runs tools/hosts/ardour-checks.lua once per format on its dummy audio
# backend (48 kHz, blocks of 512, a 1 kHz sine on its capture ports). It runs on a private virtual
# display (xvfb-run): the plug-in's framework connects to an X server even without an editor, and
# would otherwise pick whatever display ":0" happens to be.
#
#   tools/hosts/ardour.sh [BUILD_DIR]     BUILD_DIR defaults to build/release of this repository
#
# Prints one line per check ("PASS ardour vst3 presets", "FAIL ardour lv2 reopen: why") and exits
# non-zero when any check fails. Everything happens in a temporary HOME holding copies of the
# bundles: Ardour finds VST3 bundles in ~/.vst3 (indexed first by its scanner) and LV2 bundles on
# LV2_PATH, which points at ~/.lv2 alone. The user's own folders are never read or written.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/build/release}
if [[ ! -d "$build" ]]; then
    echo "FAIL ardour vst3 setup: no build folder $build"
    echo "FAIL ardour lv2 setup: no build folder $build"
    exit 1
fi
build=$(cd "$build" && pwd)

lua_tool=${ARDOUR_LUA:-ardour7-lua}
ardour_lib=/usr/lib/ardour7
scanner=$ardour_lib/ardour-vst3-scanner

failures=0
fail() { echo "FAIL ardour $1"; failures=$((failures + 1)); }

if ! command -v "$lua_tool" >/dev/null || [[ ! -x "$scanner" ]] || ! command -v xvfb-run >/dev/null; then
    fail "vst3 setup: Ardour 7 or Xvfb is not installed (packages ardour, xvfb)"
    fail "lv2 setup: Ardour 7 or Xvfb is not installed (packages ardour, xvfb)"
    exit 1
fi

find_bundle() { find "$build" -path "*Brevane_artefacts*" -type d -name "$1" -print -quit 2>/dev/null; }
vst3_bundle=$(find_bundle Brevane.vst3)
lv2_bundle=$(find_bundle Brevane.lv2)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brevane-ardour.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home
mkdir -p "$home/.vst3" "$home/.lv2" "$scratch/sessions"

# Only the temporary HOME: Ardour keeps its configuration, caches and plug-in index there.
run_env=(env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 TMPDIR="$scratch"
         XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
         LV2_PATH="$home/.lv2")

# The copies are dated in the past: Ardour trusts an index only when it is newer than the module,
# and the scanner stamps it with whole seconds.
stage() {
    cp -R "$1" "$2/"
    find "$2/$(basename "$1")" -exec touch -h -d '1 minute ago' {} +
}

formats=()
if [[ -n "$vst3_bundle" ]]; then
    stage "$vst3_bundle" "$home/.vst3"
    if "${run_env[@]}" LD_LIBRARY_PATH="$ardour_lib" "$scanner" -q "$home/.vst3/Brevane.vst3" \
           >"$scratch/vst3-scan.log" 2>&1; then
        formats+=(VST3)
    else
        fail "vst3 scan: Ardour's VST3 scanner refused the bundle: $(tail -n 3 "$scratch/vst3-scan.log" | tr '\n' ' ')"
    fi
else
    fail "vst3 scan: no Brevane.vst3 under $build"
fi
if [[ -n "$lv2_bundle" ]]; then
    stage "$lv2_bundle" "$home/.lv2"
    formats+=(LV2)
else
    fail "lv2 scan: no Brevane.lv2 under $build"
fi

# Each part runs in an Ardour process of its own (Ardour 7.3's Lua tool can hang closing a later
# session in the same process); a part that crashes or hangs fails the checks it did not report.
declare -A checks_of=(
    [basics]="scan|instantiate|latency|audio|presets|automation"
    [reopen]="reopen"
    [reopen-after-preset]="reopen after preset"
    [reopen-bypass]="reopen with bypass and phone check"
)
latencies=()
for format in "${formats[@]}"; do
    lower=$(tr '[:upper:]' '[:lower:]' <<<"$format")
    for part in basics reopen reopen-after-preset reopen-bypass; do
        log=$scratch/$lower-$part.log
        status=0
        (cd "$scratch" && "${run_env[@]}" xvfb-run -a timeout -k 10 120 "$lua_tool" \
             "$here/ardour-checks.lua" "$format" "$scratch/sessions/$lower" "$part") >"$log" 2>&1 || status=$?

        grep -E "^(PASS|FAIL) ardour $lower " "$log" || true
        failures=$((failures + $(grep -cE "^FAIL ardour $lower " "$log" || true)))

        IFS='|' read -r -a names <<<"${checks_of[$part]}"
        missing=()
        for name in "${names[@]}"; do
            grep -qE "^(PASS|FAIL) ardour $lower $name(:|$)" "$log" || missing+=("$name")
        done
        if [[ ${#missing[@]} -gt 0 || $status -ne 0 ]]; then
            for name in "${missing[@]}"; do
                fail "$lower $name: never reported (ardour7-lua ended with status $status)"
            done
            [[ ${#missing[@]} -gt 0 ]] || fail "$lower $part: ardour7-lua ended with status $status"
            grep -vE "^(PASS|FAIL) " "$log" | tail -n 10 | sed -e 's/^/    /'
        fi
        latency=$(sed -n 's/^LATENCY \([0-9]*\)$/\1/p' "$log" | head -n 1)
        [[ -n "$latency" ]] && latencies+=("$format=$latency")
    done
done

# Both formats report the same latency.
if [[ ${#latencies[@]} -eq 2 ]]; then
    if [[ "${latencies[0]#*=}" == "${latencies[1]#*=}" ]]; then
        echo "PASS ardour vst3+lv2 same latency (${latencies[0]#*=} samples)"
    else
        fail "vst3+lv2 same latency: ${latencies[*]}"
    fi
fi

if [[ $failures -gt 0 ]]; then
    echo "ardour: $failures check(s) failed"
    exit 1
fi
echo "ardour: all checks passed"
