#!/usr/bin/env bash
# Renders the Brevane faceplate photographs and the valve photograph from the
# scenes beside this script and writes them, as JPEG, into resources/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="$repo/resources"
div=1
only="studio night tube"
quality=90

usage() {
  cat <<USAGE
Usage: tools/artwork/render.sh [options]

Renders resources/bv_studio.jpg and resources/bv_night.jpg (3120 x 1320, three
pixels per design pixel of the 1040 x 440 editor) and resources/tube.jpg
(480 x 600) from tools/artwork/*.pov with POV-Ray, then adds lens falloff and
film grain and writes JPEG with ImageMagick. Installs povray and imagemagick
with apt-get when they are missing (needs root). Renders run at nice 19.

Options:
  --preview N    render at 1/N size into a scratch folder (default out: /tmp/brevane-art)
  --only LIST    comma-separated subset of: studio,night,tube
  --out DIR      write the JPEGs into DIR instead of resources/
  --help         show this text
USAGE
}

custom_out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --preview) div="$2"; shift 2 ;;
    --only) only="${2//,/ }"; shift 2 ;;
    --out) custom_out="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "render.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done
if [ -n "$custom_out" ]; then out="$custom_out"; elif [ "$div" != 1 ]; then out=/tmp/brevane-art; fi
mkdir -p "$out"

need=()
command -v povray >/dev/null 2>&1 || need+=(povray)
[ -x /usr/bin/convert ] || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
IM=/usr/bin/convert

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
threads="$(nproc 2>/dev/null || echo 2)"

pov() { # scene width height output [declare...]
  local scene="$1" w="$2" h="$3" png="$4"; shift 4
  (cd "$here" && nice -n 19 povray +I"$scene" +O"$png" +W"$w" +H"$h" +FN16 -D -V -GA \
     +A0.25 +AM2 +R2 +WT"$threads" "$@" 2>"$work/pov.log") || { cat "$work/pov.log" >&2; exit 1; }
}

# Lens falloff (a soft radial darkening towards the corners) and a fine,
# monochrome grain, then JPEG.
finish() { # png jpg w h vignette grain
  local png="$1" jpg="$2" w="$3" h="$4" vig="$5" grain="$6"
  local d; d=$(( (w > h ? w : h) * 13 / 10 ))
  nice -n 19 $IM -size "${d}x${d}" radial-gradient:"gray(100%)-gray($vig%)" \
     -gravity center -crop "${w}x${h}+0+0" +repage "$work/vig.png"
  nice -n 19 $IM -size "${w}x${h}" xc:gray50 -seed 7 -attenuate "$grain" +noise Gaussian \
     -colorspace gray -blur 0x0.5 "$work/grain.png"
  nice -n 19 $IM "$png" -depth 16 "$work/vig.png" -compose multiply -composite \
     "$work/grain.png" -compose overlay -composite \
     -depth 8 -strip -sampling-factor 4:2:0 -interlace none -quality "$quality" "$jpg"
}

for item in $only; do
  start=$(date +%s)
  case "$item" in
    studio|night)
      w=$((3120 / div)); h=$((1320 / div))
      n=0; [ "$item" = night ] && n=1
      pov faceplate.pov "$w" "$h" "$work/$item.png" Declare=NIGHT=$n
      if [ "$item" = studio ]; then finish "$work/$item.png" "$out/bv_studio.jpg" "$w" "$h" 86 0.30
      else finish "$work/$item.png" "$out/bv_night.jpg" "$w" "$h" 78 0.40; fi ;;
    tube)
      w=$((480 / div)); h=$((600 / div))
      pov tube.pov "$w" "$h" "$work/tube.png"
      finish "$work/tube.png" "$out/tube.jpg" "$w" "$h" 55 0.35 ;;
    *) echo "render.sh: unknown image $item" >&2; exit 2 ;;
  esac
  echo "$item: $(( $(date +%s) - start )) s"
done
ls -l "$out"/*.jpg
