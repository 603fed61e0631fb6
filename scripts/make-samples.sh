#!/usr/bin/env bash
# Makes sample raw files in samples/ (not kept in git): a few real photos
# from Debian's wallpaper package, recorded as the camera would by qrfgen,
# plus synthetic scenes. Without the package (no network) only the synthetic
# scenes are made.
#   bash scripts/make-samples.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
qrfgen="$build/qrfgen"
if [ ! -x "$qrfgen" ]; then
  echo "make-samples: $qrfgen not found; build first" >&2
  exit 1
fi
mkdir -p samples
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

photos=()
if (cd "$tmp" && apt-get download plasma-workspace-wallpapers >/dev/null 2>&1) \
   && deb="$(ls "$tmp"/plasma-workspace-wallpapers_*.deb 2>/dev/null | head -n 1)" && [ -n "$deb" ] \
   && dpkg-deb -x "$deb" "$tmp/x"; then
  for name in EveningGlow FallenLeaf Path OneStandsOut ColorfulCups; do
    dir="$tmp/x/usr/share/wallpapers/$name/contents/images"
    [ -d "$dir" ] || continue
    # The largest JPEG of the wallpaper (the smaller names are links to it).
    best="$(find "$dir" -type f \( -name '*.jpg' -o -name '*.jpeg' \) -printf '%s %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)"
    [ -n "$best" ] && photos+=("$name=$best")
  done
else
  echo "make-samples: the wallpaper package could not be downloaded; making synthetic samples only" >&2
fi

seed=1
for entry in ${photos[@]+"${photos[@]}"}; do
  name="${entry%%=*}"
  file="${entry#*=}"
  echo "samples/$name.qrf"
  "$qrfgen" qrf "samples/$name.qrf" --scene "photo:$file" --noise "$seed"
  seed=$((seed + 1))
done
echo "samples/Patches.qrf samples/Ramps.qrf samples/ZonePlate.qrf"
"$qrfgen" qrf samples/Patches.qrf --scene patches --noise 11
"$qrfgen" qrf samples/Ramps.qrf --scene ramps --order little
"$qrfgen" qrf samples/ZonePlate.qrf --scene zoneplate --cfa 1 --gain-control 2
"$qrfgen" info samples/*.qrf
