#!/usr/bin/env bash
# Checks the .deb and the tarball tools/package.sh built, without installing anything into the
# machine's folders: everything is unpacked or installed under a scratch folder and a temporary HOME.
#
#   lintian            no errors, no warnings that are not overridden with a reason
#   desktop entry      desktop-file-validate
#   man page           renders with man -l, without a groff warning
#   dependencies       apt resolves them on this machine (a simulated install)
#   contents           exactly the paths in tools/package/deb-contents.txt
#   unpacked .deb      the VST3 and LV2 bundles pass every format test from the unpacked tree
#   tarball            install.sh into a temporary HOME gives bundles that load, a renderer that
#                      renders and a menu entry that starts the installed program; uninstall.sh
#                      leaves nothing of ours behind
#
#   tools/package/check.sh DEB TARBALL [BUILD_DIR]
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
deb=$(realpath "$1")
tarball=$(realpath "$2")
build=$(cd "${3:-$repo/build/release}" && pwd)
format_tests="$build/brevane_format_tests"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
say() { printf '\033[1m[package check]\033[0m %s\n' "$*" >&2; }
fail() { echo "FAILED: $*" >&2; failed+=("$1"); }

with_display()
{
    if [[ -n "${DISPLAY:-}" ]]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

# The format tests, run against an installed copy: the unpacked .deb gets all of them (about 20 s),
# the tarball's copy the host's first look (found, instantiated, audio, editor, state).
all_format_tests='Bundles/*'
first_look='Bundles/PluginFormat.*'

say "lintian"
if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"; then
    fail "lintian" "errors or warnings without an override (above)"
fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

say "desktop entry"
desktop-file-validate "$root/usr/share/applications/brevane.desktop" || fail "desktop entry" "desktop-file-validate"

say "man page"
man_errors=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/brevane-render.1.gz" 2>&1 >"$scratch/man.txt")
if [[ -n "$man_errors" ]] || ! grep -q "brevane-render - run the Brevane mastering effect" "$scratch/man.txt"; then
    fail "man page" "man -l: ${man_errors:-no NAME line}"
fi

say "dependencies"
# What dpkg-shlibdeps and the package name must exist on this Debian release (simulated only).
if ! apt-get -s -qq install "$deb" >/dev/null; then
    fail "dependencies" "apt-get cannot resolve the package's dependencies"
fi

say "contents"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "/", $6); print $6 }' | LC_ALL=C sort > "$scratch/contents.txt"
if ! diff -u "$here/deb-contents.txt" "$scratch/contents.txt"; then
    fail "contents" "the package's files differ from tools/package/deb-contents.txt (- expected, + found)"
fi
# Every icon is square at the size its folder names.
for icon in "$root"/usr/share/icons/hicolor/*/apps/brevane.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    found=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon")
    [[ "$found" == "$size" ]] || fail "contents" "$icon is $found, not $size"
done

say "the unpacked bundles, through the format tests"
BREVANE_TEST_VST3="$root/usr/lib/vst3/Brevane.vst3" BREVANE_TEST_LV2="$root/usr/lib/lv2/Brevane.lv2" \
    with_display "$format_tests" --gtest_filter="$all_format_tests" --gtest_brief=1 \
    || fail "unpacked bundles" "format tests against $root"

say "the tarball's install.sh into a temporary HOME"
home="$scratch/home"
mkdir -p "$home" "$scratch/unpacked"
tar -xzf "$tarball" -C "$scratch/unpacked"
installer=$(echo "$scratch"/unpacked/*/install.sh)
if ! env -i HOME="$home" PATH="/usr/bin:/bin" bash "$installer"; then
    fail "tarball" "install.sh failed"
else
    BREVANE_TEST_VST3="$home/.vst3/Brevane.vst3" BREVANE_TEST_LV2="$home/.lv2/Brevane.lv2" \
        with_display "$format_tests" --gtest_filter="$first_look" --gtest_brief=1 \
        || fail "tarball" "format tests against the bundles in $home"

    python3 "$repo/tools/make_demo_wav.py" "$scratch/in.wav" 2 >/dev/null
    if ! HOME="$home" "$home/.local/bin/brevane-render" "$scratch/in.wav" "$scratch/out.wav" \
             --preset "Phone Speaker Master" >"$scratch/render.txt" 2>&1; then
        cat "$scratch/render.txt"
        fail "tarball" "the installed brevane-render failed"
    elif [[ ! -s "$scratch/out.wav" ]] || (($(stat -c %s "$scratch/out.wav") <= $(stat -c %s "$scratch/in.wav") / 2)); then
        fail "tarball" "the installed brevane-render wrote no full output"
    fi

    entry="$home/.local/share/applications/brevane.desktop"
    desktop-file-validate "$entry" || fail "tarball" "desktop-file-validate on the installed entry"
    grep -qx "Exec=$home/.local/bin/Brevane" "$entry" || fail "tarball" "the installed entry does not start $home/.local/bin/Brevane"
    [[ -f "$home/.local/share/icons/hicolor/256x256/apps/brevane.png" ]] || fail "tarball" "no icon installed"

    env -i HOME="$home" PATH="/usr/bin:/bin" bash "$(dirname "$installer")/uninstall.sh" >/dev/null \
        || fail "tarball" "uninstall.sh failed"
    left=$(find "$home" -iname '*brevane*' ! -name 'Brevane.settings' | sort)
    [[ -z "$left" ]] || fail "tarball" "uninstall.sh left: $left"
fi

if ((${#failed[@]} > 0)); then
    say "FAILED: ${failed[*]}"
    exit 1
fi
say "the .deb and the tarball pass"
