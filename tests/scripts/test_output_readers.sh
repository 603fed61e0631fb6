#!/usr/bin/env bash
# Output files read by outside readers: djpeg, libtiff's tiffinfo/tiffdump,
# exiftool and the colour-management library's jpgicc/tificc.
# Usage: bash test_output_readers.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build dir}
# The output tests' program writes the samples (its OutputSamples cases).
WRITER="$BUILD_DIR/test_output"
for tool in djpeg tiffinfo tiffdump exiftool jpgicc tificc; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
[ -x "$WRITER" ] || { echo "missing $WRITER (build the test_output target)"; exit 1; }

DIR=$(mktemp -d /tmp/lumidesk_readers_XXXXXX)
trap 'rm -rf "$DIR"' EXIT
LUMIDESK_SAMPLE_DIR="$DIR" "$WRITER" --gtest_filter='OutputSamples.*' >"$DIR/writer.log" 2>&1 || { cat "$DIR/writer.log"; exit 1; }

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@" >"$DIR/last.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
    sed 's/^/    /' "$DIR/last.log" | head -20
  fi
}

# exiftool: no warning or error, except the one it gives for the print-matching
# block (tag 0xC4A5), whose signature is not the one exiftool knows for that tag.
exif_clean() {
  local out
  out=$(exiftool -a -G1 -warning -error "$1" | grep -Ev 'Warning +: Invalid [A-Za-z]+ header$')
  [ -z "$out" ] || { echo "$out"; return 1; }
}
exif_has() {  # exif_has FILE TAG EXPECTED
  local v
  v=$(exiftool -s3 -"$2" "$1")
  [ "$v" = "$3" ] || { echo "$2 is '$v', expected '$3'"; return 1; }
}
exif_lacks() {
  local v
  v=$(exiftool -s3 -"$2" "$1")
  [ -z "$v" ] || { echo "$2 is '$v', expected nothing"; return 1; }
}
ppm_size() {  # ppm_size FILE.jpg "W H"
  local head
  head=$(djpeg -pnm "$1" | head -c 20 | tr '\n' ' ')
  case "$head" in "P6 $2 255 "*) return 0 ;; esac
  echo "decoded header: $head"
  return 1
}
thumb_size() {
  exiftool -b -ThumbnailImage "$1" >"$DIR/thumb.jpg" && ppm_size "$DIR/thumb.jpg" "160 120"
}
icc_reads() {  # icc_reads FILE DESCRIPTION
  local tool=jpgicc out="$DIR/conv.jpg"
  case "$1" in *.tif) tool=tificc; out="$DIR/conv.tif" ;; esac
  "$tool" -v "$1" "$out" 2>&1 | grep -qF "$2" || { echo "$tool did not report the embedded profile '$2'"; return 1; }
}
tiff_reads() {  # tiff_reads FILE BITS
  tiffinfo "$1" >"$DIR/ti.txt" 2>&1 || { cat "$DIR/ti.txt"; return 1; }
  grep -q "Image Width: 640 Image Length: 432" "$DIR/ti.txt" && grep -q "Bits/Sample: $2" "$DIR/ti.txt" &&
    grep -q "Image Width: 160 Image Length: 120" "$DIR/ti.txt" || { cat "$DIR/ti.txt"; return 1; }
  # libtiff may only warn about the private tag 0xC4A5 and about GainControl,
  # which its own Exif table declares with another type.
  if grep -i 'error' "$DIR/ti.txt"; then return 1; fi
  tiffdump "$1" >"$DIR/td.txt" 2>&1 && [ "$(grep -c '^Directory ' "$DIR/td.txt")" -eq 2 ] || { cat "$DIR/td.txt"; return 1; }
}

for f in "$DIR"/*.jpg "$DIR"/*.tif; do
  name=$(basename "$f")
  adobe=0; icc=0; exif=1
  case "$name" in *adobe*) adobe=1 ;; esac
  case "$name" in *-icc*) icc=1 ;; esac
  case "$name" in *noexif*) exif=0 ;; esac
  check "$name: exiftool reports no problem" exif_clean "$f"
  check "$name: image size" exif_has "$f" ImageSize "640x432"
  if [ $exif -eq 1 ]; then
    check "$name: exposure time" exif_has "$f" ExposureTime "1/125"
    check "$name: ISO" exif_has "$f" ISO "200"
    shot="2026:01:02 03:04:05"
    case "$name" in *-raw*) shot="2026:05:01 10:20:30" ;; esac
    check "$name: shooting date" exif_has "$f" DateTimeOriginal "$shot"
    if [ $adobe -eq 1 ]; then
      check "$name: colour space" exif_has "$f" ColorSpace "Uncalibrated"
    else
      check "$name: colour space" exif_has "$f" ColorSpace "sRGB"
    fi
  fi
  if [ $icc -eq 1 ]; then
    if [ $adobe -eq 1 ]; then desc="Adobe RGB (1998)"; else desc="ORVEL  sRGB Color Space"; fi
    check "$name: embedded profile" exif_has "$f" ProfileDescription "$desc"
    check "$name: profile read by the colour-management library" icc_reads "$f" "$desc"
  else
    check "$name: no profile" exif_lacks "$f" ProfileDescription
  fi
  case "$name" in
    *.jpg)
      check "$name: djpeg decodes" ppm_size "$f" "640 432"
      check "$name: thumbnail decodes at 160 x 120" thumb_size "$f"
      if [ $adobe -eq 1 ]; then idx="R03"; else idx="R98"; fi
      check "$name: interoperability index" exif_has "$f" InteropIndex "$idx - $( [ $adobe -eq 1 ] && echo 'DCF option file (Adobe RGB)' || echo 'DCF basic file (sRGB)')"
      ;;
    tiff16*) check "$name: libtiff reads it" tiff_reads "$f" 16 ;;
    *.tif) check "$name: libtiff reads it" tiff_reads "$f" 8 ;;
  esac
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
