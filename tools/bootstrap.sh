#!/usr/bin/env bash
# Installs everything the build needs on Debian 12: the Debian packages, the JUCE 8 source tree
# (from Debian's next release, as a source package, cached outside the repository) and the fonts
# from npm. Idempotent: whatever is already present is skipped.
#
#   tools/bootstrap.sh            everything
#   tools/bootstrap.sh --print-juce-dir   only prints where the JUCE tree is (or will be)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/brevane
juce_version_pinned="8.0.6+ds-2"
juce_dir="$cache_root/juce-${juce_version_pinned}"

if [[ "${1:-}" == "--print-juce-dir" ]]; then
    echo "$juce_dir"
    exit 0
fi

say() { printf '\033[1m[bootstrap]\033[0m %s\n' "$*" >&2; }
as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

packages=(
    build-essential g++ cmake pkg-config ninja-build git ca-certificates
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libcurl4-openssl-dev libjpeg-dev libpng-dev zlib1g-dev dpkg-dev
    xvfb xauth x11-utils libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev libsndfile1-dev ccache
    clang libclang-rt-14-dev
    nodejs npm python3
    # the real hosts the host suite drives (tools/hosts.sh), and the locales it builds
    ardour jalv jackd2 jack-tools locales xdotool
    # lossless optimisation of the README pictures
    optipng
    # the package checks (tools/package.sh --check); CPack's DEB generator uses dpkg-dev's tools
    lintian desktop-file-utils man-db xz-utils
)

install_packages()
{
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    # nodejs may come from elsewhere with npm bundled; do not fight it.
    if command -v npm >/dev/null 2>&1; then
        local kept=()
        for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || kept+=("$p"); done
        missing=("${kept[@]}")
    fi
    if ((${#missing[@]} == 0)); then
        say "Debian packages: all present"
        return
    fi
    say "Debian packages: installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The mirror the machine already uses, read from its own apt sources (deb822 or one-line style).
debian_mirror()
{
    local uri=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i ~ /debian\/?$/ && $i !~ /security/) { print $i; exit } }' \
                  /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    fi
    if [[ -z "$uri" && -f /etc/apt/sources.list ]]; then
        uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; ++i) if ($i ~ /^(https?|ftp):/ && $i !~ /security/) { print $i; exit } }' \
                  /etc/apt/sources.list | head -n 1)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

fetch_juce()
{
    if [[ -f "$juce_dir/CMakeLists.txt" ]]; then
        say "JUCE: cached at $juce_dir"
        return
    fi
    local work apt_dir mirror
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    apt_dir="$work/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d" "$apt_dir/preferences.d"
    mirror=$(debian_mirror)
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$apt_dir/sources.list"
    # A private apt configuration: the system's own sources and state stay untouched.
    local apt_opts=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::Etc::Preferences=$apt_dir/preferences"
        -o "Dir::Etc::PreferencesParts=$apt_dir/preferences.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    say "JUCE: reading the trixie source index from $mirror"
    apt-get "${apt_opts[@]}" -qq update
    local version="$juce_version_pinned"
    if ! apt-cache "${apt_opts[@]}" showsrc juce 2>/dev/null | grep -qx "Version: $juce_version_pinned"; then
        version=$(apt-cache "${apt_opts[@]}" showsrc juce 2>/dev/null | awk '/^Version: 8\./ { print $2 }' | sort -V | tail -n 1)
        [[ -n "$version" ]] || { echo "error: no JUCE 8 source package in trixie at $mirror" >&2; exit 1; }
        say "warning: JUCE $juce_version_pinned is gone from the archive; using $version instead"
    fi
    say "JUCE: downloading source package juce=$version"
    (cd "$work" && apt-get "${apt_opts[@]}" -qq --download-only source "juce=$version")
    local dsc
    dsc=$(ls "$work"/juce_*.dsc | head -n 1)
    say "JUCE: unpacking with Debian's patches"
    (cd "$work" && dpkg-source --no-check -x "$dsc" juce-src >/dev/null)
    mkdir -p "$cache_root"
    rm -rf "$juce_dir.tmp"
    mv "$work/juce-src" "$juce_dir.tmp"
    mv "$juce_dir.tmp" "$juce_dir"
    say "JUCE: ready at $juce_dir"
}

install_fonts()
{
    if [[ -d "$repo/node_modules/@expo-google-fonts/space-mono" && "$repo/node_modules/.package-lock.json" -nt "$repo/package-lock.json" ]]; then
        say "fonts: present"
        return
    fi
    say "fonts: npm ci"
    (cd "$repo" && npm ci --no-audit --no-fund --loglevel=error)
}

install_packages
fetch_juce
install_fonts
say "done"
