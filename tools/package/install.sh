#!/usr/bin/env bash
# Installs Brevane from this folder for the current user only (no root needed):
#
#   VST3         ~/.vst3/Brevane.vst3
#   LV2          ~/.lv2/Brevane.lv2
#   programs     ~/.local/bin/Brevane, brevane-render, brevane-snapshot
#   menu entry   ~/.local/share/applications/brevane.desktop
#   icons        ~/.local/share/icons/hicolor/<size>/apps/brevane.png
#   man page     ~/.local/share/man/man1/brevane-render.1.gz
#
# (~/.local/share is $XDG_DATA_HOME when that is set.) An earlier copy is replaced; uninstall.sh
# removes everything again.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
bin="$HOME/.local/bin"

# A bundle is swapped in whole, so a host scanning meanwhile never sees half of one.
install_bundle()
{
    local source=$1 target_dir=$2
    local target="$target_dir/$(basename "$source")"
    mkdir -p "$target_dir"
    rm -rf "$target.new"
    cp -R "$source" "$target.new"
    rm -rf "$target"
    mv "$target.new" "$target"
    echo "  $target"
}

echo "Installing Brevane for ${USER:-$(id -un)}:"
install_bundle "$here/lib/vst3/Brevane.vst3" "$HOME/.vst3"
install_bundle "$here/lib/lv2/Brevane.lv2" "$HOME/.lv2"

mkdir -p "$bin"
for program in Brevane brevane-render brevane-snapshot; do
    install -m 0755 "$here/bin/$program" "$bin/$program"
    echo "  $bin/$program"
done

# The menu entry starts the program by its full path: ~/.local/bin is not on every PATH.
exec_line="Exec=$bin/Brevane"
case "$bin" in
    *[[:space:]\"\`\$\\]*) exec_line="Exec=Brevane" ;;   # a path the entry could not quote plainly
esac
mkdir -p "$data/applications"
sed "s|^Exec=.*|$exec_line|" "$here/share/applications/brevane.desktop" > "$data/applications/brevane.desktop"
chmod 0644 "$data/applications/brevane.desktop"
echo "  $data/applications/brevane.desktop"

for icon in "$here"/share/icons/hicolor/*/apps/brevane.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    install -D -m 0644 "$icon" "$data/icons/hicolor/$size/apps/brevane.png"
done
echo "  $data/icons/hicolor/*/apps/brevane.png"

install -D -m 0644 "$here/share/man/man1/brevane-render.1.gz" "$data/man/man1/brevane-render.1.gz"
echo "  $data/man/man1/brevane-render.1.gz"

# Menus and icon themes pick the new files up sooner with their caches refreshed (when the tools exist).
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$data/applications" || true
command -v gtk-update-icon-cache >/dev/null 2>&1 && gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true

case ":$PATH:" in
    *":$bin:"*) ;;
    *) echo "Note: $bin is not on your PATH; add it to run brevane-render by name." ;;
esac
