#!/usr/bin/env bash
# Builds Brevane, installs it for the current user and renders a short demo through it.
#
#   VST3        ~/.vst3/Brevane.vst3
#   LV2         ~/.lv2/Brevane.lv2
#   Standalone  ~/.local/bin/Brevane
#   Renderer    ~/.local/bin/brevane-render
#   Snapshots   ~/.local/bin/brevane-snapshot
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

"$repo/tools/bootstrap.sh"

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target Brevane_VST3 Brevane_LV2 Brevane_Standalone brevane-render brevane-snapshot

artefacts="$repo/build/release/Brevane_artefacts/Release"
bin_dir="$HOME/.local/bin"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$bin_dir"

install_bundle()
{
    local source=$1 target_dir=$2
    local target="$target_dir/$(basename "$source")"
    rm -rf "$target.new"
    cp -R "$source" "$target.new"
    rm -rf "$target"
    mv "$target.new" "$target"
    echo "$target"
}

vst3=$(install_bundle "$artefacts/VST3/Brevane.vst3" "$HOME/.vst3")
lv2=$(install_bundle "$artefacts/LV2/Brevane.lv2" "$HOME/.lv2")
install -m 0755 "$artefacts/Standalone/Brevane" "$bin_dir/Brevane"
install -m 0755 "$repo/build/release/bin/brevane-render" "$bin_dir/brevane-render"
install -m 0755 "$repo/build/release/bin/brevane-snapshot" "$bin_dir/brevane-snapshot"

demo_dir="$repo/build/demo"
mkdir -p "$demo_dir"
python3 "$repo/tools/make_demo_wav.py" "$demo_dir/demo-mix.wav"
"$bin_dir/brevane-render" "$demo_dir/demo-mix.wav" "$demo_dir/demo-mix-brevane.wav" --preset "Phone Speaker Master" --overwrite

cat <<TXT

Brevane is installed:
  VST3        $vst3
  LV2         $lv2
  Standalone  $bin_dir/Brevane
  Renderer    $bin_dir/brevane-render
  Snapshots   $bin_dir/brevane-snapshot
Demo:
  input       $demo_dir/demo-mix.wav
  rendered    $demo_dir/demo-mix-brevane.wav  (preset "Phone Speaker Master")
TXT

case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "Note: $bin_dir is not on your PATH." ;;
esac
