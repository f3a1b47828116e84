#!/usr/bin/env bash
# Fails when a source file includes across the layers. The product's folders point one way:
#
#   text      (the guards for outside text: UTF-8, numbers, plain XML) includes none of ours
#   engine    may include text
#   widgets   may include text (and the generated resources)
#   update    may include text
#   editor    may include engine, widgets, update, text
#   tools, bench and tests may include anything
#
#   tools/check_layers.sh [REPO]
set -uo pipefail

repo=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$repo" || exit 2

declare -A allowed=(
    [text]="text"
    [engine]="engine text"
    [widgets]="widgets text"
    [update]="update text"
    [editor]="editor engine widgets update text"
)

status=0

for layer in "${!allowed[@]}"; do
    [[ -d "$layer" ]] || continue

    while IFS=: read -r file line included; do
        folder=${included%%/*}
        [[ "$included" == */* ]] || continue      # generated headers such as BrevaneResources.h
        [[ " ${allowed[$layer]} " == *" $folder "* ]] && continue
        echo "$file:$line: $layer/ includes $included, outside what $layer/ may use (${allowed[$layer]})"
        status=1
    done < <(grep -nE '^\s*#\s*include\s+"' "$layer"/*.h "$layer"/*.cpp 2>/dev/null \
                 | sed -E 's/^([^:]+):([0-9]+):.*#\s*include\s+"([^"]+)".*/\1:\2:\3/')
done

if ((status == 0)); then
    echo "layers: every include points one way"
fi
exit "$status"
