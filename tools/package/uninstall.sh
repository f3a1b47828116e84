#!/usr/bin/env bash
# Removes what install.sh put into the current user's folders, and nothing else (the standalone
# application's settings, ~/.config/Brevane.settings, and the update checker's files stay).
set -euo pipefail

data=${XDG_DATA_HOME:-$HOME/.local/share}
bin="$HOME/.local/bin"

removed=0
remove()
{
    if [[ -e "$1" || -L "$1" ]]; then
        rm -rf "$1"
        echo "  removed $1"
        removed=$((removed + 1))
    fi
}

remove "$HOME/.vst3/Brevane.vst3"
remove "$HOME/.lv2/Brevane.lv2"
for program in Brevane brevane-render brevane-snapshot; do
    remove "$bin/$program"
done
remove "$data/applications/brevane.desktop"
for icon in "$data"/icons/hicolor/*/apps/brevane.png; do
    remove "$icon"
done
remove "$data/man/man1/brevane-render.1.gz"

command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$data/applications" 2>/dev/null || true
command -v gtk-update-icon-cache >/dev/null 2>&1 && gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true

echo "Brevane: $removed item(s) removed."
