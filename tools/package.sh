#!/usr/bin/env bash
# Builds the two things a Linux user installs Brevane from, out of the release build:
#
#   build/package/brevane_<version>_amd64.deb            for apt/dpkg: /usr/lib/vst3, /usr/lib/lv2,
#                                                        /usr/bin, a menu entry, icons, a man page
#   build/package/Brevane-<version>-linux-x86_64.tar.gz  the same files with install.sh and
#                                                        uninstall.sh for the user's own folders
#
# The version is the VERSION file's. An existing build/release (the CI build included) is reused as
# it is configured; otherwise the release preset is configured first.
#
#   tools/package.sh            build both
#   tools/package.sh --check    build both, then check them (tools/package/check.sh)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

check=false
[[ "${1:-}" == "--check" ]] && check=true

build="$repo/build/release"
out="$repo/build/package"
version=$(head -n 1 "$repo/VERSION")
say() { printf '\033[1m[package]\033[0m %s\n' "$*" >&2; }

with_display()
{
    if [[ -n "${DISPLAY:-}" ]]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

[[ -f "$build/CMakeCache.txt" ]] || cmake --preset release >/dev/null
# The package changelog carries the date of the commit it is built from, not of the build.
stamp=$(git -C "$repo" log -1 --format=%ct 2>/dev/null || date +%s)
cmake "$build" -DBREVANE_PACKAGE_DATE="$(LC_ALL=C date -u -R -d "@$stamp")" >/dev/null
say "building the bundles, programs, icons and documents"
# The icons are drawn by brevane-snapshot, which wants a display for its fonts.
targets=(brevane_package_files)
$check && targets+=(brevane_format_tests)   # the checks load the packaged bundles through it
with_display cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

rm -rf "$out"
mkdir -p "$out"

say "brevane_${version}_amd64.deb"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb="$out/brevane_${version}_amd64.deb"
[[ -f "$deb" ]] || { echo "error: CPack wrote no $deb" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"

name="Brevane-${version}-linux-x86_64"
say "$name.tar.gz"
stage="$out/tarball/$name"
mkdir -p "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
rm -rf "$stage/share/lintian"      # dpkg's business only
cp "$repo/README.md" "$stage/README.md"
install -m 0755 "$repo/tools/package/install.sh" "$repo/tools/package/uninstall.sh" "$stage/"
# Owned by root, sorted and dated by the release's commit: the same tree gives the same bytes.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -C "$out/tarball" -cf - "$name" \
    | gzip -9n > "$out/$name.tar.gz"
rm -rf "$out/tarball"

say "$(du -h "$deb" | cut -f1)  $deb"
say "$(du -h "$out/$name.tar.gz" | cut -f1)  $out/$name.tar.gz"

if $check; then
    "$repo/tools/package/check.sh" "$deb" "$out/$name.tar.gz" "$build"
fi
