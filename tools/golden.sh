#!/usr/bin/env bash
# The golden render: a fixed set of renders of the demo mix (several presets, odd and even block
# sizes, two sample rates, the phone check, Mix, bypass) as 32-bit float, hashed together. Any change
# to the arithmetic of the sound changes the hash; work that must keep the same bits (refactoring,
# speed) must leave it as it is. The expected hash is kept in tests/data/golden-render.sha256 and
# checked by the ctest Render.GoldenRenderKeepsItsBits; a change meant to alter the sound updates it
# (tools/golden.sh BUILD_DIR > tests/data/golden-render.sha256) and says so in the changelog.
#
#   tools/golden.sh [BUILD_DIR]     prints the hash (default build/release)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$repo/build/release}" && pwd)
render="$build/bin/brevane-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$repo/tools/make_demo_wav.py" "$work/demo.wav" 4 >/dev/null
cases=(
    "--preset 0 --block 512"
    "--preset 5 --block 333"
    "--preset 9 --block 512"
    "--preset 12 --block 333"
    "--preset 13 --block 512"
    "--preset 15 --block 333"
    "--preset 18 --block 512"
    "--preset 13 --set phoneCheck=1 --allow-audition --set mix=0.5 --block 333"
    "--preset 9 --set bypass=1 --block 512"
)

n=0
for args in "${cases[@]}"; do
    # shellcheck disable=SC2086
    "$render" "$work/demo.wav" "$work/out$n.wav" --bits 32f $args >/dev/null 2>&1
    n=$((n + 1))
done

# The same mix at 96 kHz (every sample twice, so the material is the same).
python3 - "$work/demo.wav" "$work/demo96.wav" <<'PY'
import sys, wave
src = wave.open(sys.argv[1], "rb")
frames = src.readframes(src.getnframes())
width, channels = src.getsampwidth(), src.getnchannels()
step = width * channels
doubled = b"".join(frames[i:i + step] * 2 for i in range(0, len(frames), step))
dst = wave.open(sys.argv[2], "wb")
dst.setnchannels(channels); dst.setsampwidth(width); dst.setframerate(96000)
dst.writeframes(doubled)
dst.close()
PY

for args in "--preset 13 --block 512" "--preset 9 --set mode=1 --block 333"; do
    # shellcheck disable=SC2086
    "$render" "$work/demo96.wav" "$work/out$n.wav" --bits 32f $args >/dev/null 2>&1
    n=$((n + 1))
done

for ((i = 0; i < n; i++)); do cat "$work/out$i.wav"; done | sha256sum | cut -d' ' -f1
