#!/usr/bin/env bash
# Fails when a source file breaks the house format in a way every editor can keep: spaces, never
# tabs; no spaces at the ends of lines; Unix line endings; a new line at the end of the file.
# (clang-format, with the repository's .clang-format, is for the lines you change: `git clang-format`.)
#
#   tools/check_format.sh [REPO]
set -uo pipefail

repo=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$repo" || exit 2

status=0
report()
{
    echo "$1: $2"
    status=1
}

while IFS= read -r file; do
    [[ -f "$file" ]] || continue
    grep -qP '\t' "$file" && report "$file" "holds a tab"
    grep -qP ' +$' "$file" && report "$file" "has spaces at the end of a line"
    grep -qP '\r' "$file" && report "$file" "has Windows line endings"
    [[ -s "$file" && -n "$(tail -c1 "$file")" ]] && report "$file" "does not end with a new line"
done < <(git ls-files '*.cpp' '*.h' '*.cmake' '*.sh' '*.py' '*.lua' 'CMakeLists.txt' 2>/dev/null \
             || find . -path ./build -prune -o -path ./node_modules -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)

if ((status == 0)); then
    echo "format: every source keeps the house format"
fi
exit "$status"
