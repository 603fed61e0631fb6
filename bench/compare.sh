#!/usr/bin/env bash
# Side-by-side speed of lumidesk-batch and dcraw on one mosaic made from a
# real photograph, written both as a .qrf raw file and as an uncompressed DNG.
# Each case runs 5 times, the two programs alternating; the medians of the
# wall time and of the CPU time (user + system) are printed with the ratio
# ours / dcraw.
#   bash bench/compare.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
runs=5
for tool in qrfgen lumidesk-batch; do
  if [ ! -x "$build/$tool" ]; then
    echo "compare: $build/$tool not found; build first" >&2
    exit 1
  fi
done
bash bench/install-tools.sh
command -v /usr/bin/time >/dev/null || { echo "compare: /usr/bin/time is needed" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The photograph: the largest picture of one of Debian's wallpapers (as
# scripts/make-samples.sh takes them); without the package a synthetic chart.
scene=patches
if (cd "$tmp" && apt-get download plasma-workspace-wallpapers >/dev/null 2>&1) \
   && deb="$(ls "$tmp"/plasma-workspace-wallpapers_*.deb 2>/dev/null | head -n 1)" && [ -n "$deb" ] \
   && dpkg-deb -x "$deb" "$tmp/x"; then
  photo="$(find "$tmp/x/usr/share/wallpapers/Path" -type f -name '*.jpg' -printf '%s %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)"
  [ -n "$photo" ] && scene="photo:$photo"
else
  echo "compare: the wallpaper package could not be downloaded; using the synthetic colour chart" >&2
fi
"$build/qrfgen" qrf "$tmp/Sample.qrf" --scene "$scene" --noise 1 --dng "$tmp/Sample.dng"
echo "mosaic: ${scene#photo:$tmp/x/}, 3034 x 2024 (written as Sample.qrf and Sample.dng)"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"

# Runs a command once; appends "wall cpu" to the file named first.
measure() {
  local into="$1"; shift
  /usr/bin/time -f "%e %U %S" -o "$tmp/t" "$@" >/dev/null 2>"$tmp/err" || {
    echo "compare: failed: $*" >&2; cat "$tmp/err" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$tmp/t" >>"$into"
}
median() {   # column $2 of file $1
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

printf "%-34s %17s %17s %13s\n" "case" "ours wall / CPU" "dcraw wall / CPU" "ratio wall / CPU"
compare_case() {
  local name="$1" ours="$2" theirs="$3"
  : >"$tmp/a"; : >"$tmp/b"
  for _ in $(seq "$runs"); do
    measure "$tmp/a" bash -c "rm -rf '$tmp/out'; $ours"
    measure "$tmp/b" bash -c "$theirs"
  done
  local aw ac bw bc
  aw="$(median "$tmp/a" 1)"; ac="$(median "$tmp/a" 2)"
  bw="$(median "$tmp/b" 1)"; bc="$(median "$tmp/b" 2)"
  printf "%-34s %8s / %6s s %8s / %6s s %6s / %5s\n" "$name" "$aw" "$ac" "$bw" "$bc" \
    "$(awk -v a="$aw" -v b="$bw" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="$ac" -v b="$bc" 'BEGIN { printf "%.2f", a / b }')"
}
batch="'$build/lumidesk-batch' '$tmp/Sample.qrf' -o '$tmp/out'"
compare_case "JPEG q100 3008x2000" "$batch" \
  "dcraw -c -w '$tmp/Sample.dng' | cjpeg -quality 100 >'$tmp/d.jpg'"
compare_case "TIFF 16-bit" "$batch --format tiff16" \
  "dcraw -c -w -4 -T '$tmp/Sample.dng' >'$tmp/d.tif'"
compare_case "Vivid, noise 5 (JPEG)" "$batch --film vivid --noise 5" \
  "dcraw -c -w '$tmp/Sample.dng' | cjpeg -quality 100 >'$tmp/d.jpg'"
echo "medians of $runs runs each, alternating; load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
