#!/usr/bin/env bash
# The desktop integration files as the desktop reads them: the .desktop entry
# and the AppStream metainfo pass their validators, the MIME definition
# compiles and recognises a generated raw file by its bytes (also under a
# name without the ".qrf" extension), the icon files have their sizes, and
# the thumbnailer named by the .thumbnailer file draws a generated raw file
# and refuses a truncated one without leaving an output file.
# Usage: bash test_desktop_files.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=$(cd "${1:?build dir}" && pwd)
SOURCE_DIR=$(cd "${2:?source dir}" && pwd)
DESK="$SOURCE_DIR/resources/desktop"
THUMBNAILER="$BUILD_DIR/lumidesk-thumbnailer"
QRFGEN="$BUILD_DIR/qrfgen"
for tool in desktop-file-validate appstream-util update-mime-database gio file; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
for program in "$THUMBNAILER" "$QRFGEN"; do
  [ -x "$program" ] || { echo "missing $program"; exit 1; }
done

DIR=$(mktemp -d /tmp/lumidesk_desktop_XXXXXX)
trap 'rm -rf "$DIR"' EXIT
passed=0
failed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
pass() { passed=$((passed + 1)); }
check() { local what=$1; shift; if "$@" >"$DIR/log" 2>&1; then pass; else fail "$what"; sed 's/^/    /' "$DIR/log" | head -20; fi; }

check "desktop-file-validate" desktop-file-validate "$DESK/lumidesk.desktop"
check "appstream-util validate-relax" appstream-util validate-relax --nonet "$DESK/lumidesk.metainfo.xml"
grep -qx 'GenericName=Raw Image Developer' "$DESK/lumidesk.desktop" && pass || fail "generic name"
grep -qx 'Categories=Graphics;Photography;RasterGraphics;' "$DESK/lumidesk.desktop" && pass || fail "categories"
grep -qx 'MimeType=image/x-orvel-qrf;' "$DESK/lumidesk.thumbnailer" && pass || fail "thumbnailer MIME type"

# The MIME database of a private data folder.
mkdir -p "$DIR/share/mime/packages" "$DIR/raws"
cp "$DESK/lumidesk-mime.xml" "$DIR/share/mime/packages/lumidesk.xml"
check "update-mime-database" update-mime-database "$DIR/share/mime"
"$QRFGEN" qrf "$DIR/raws/Patches.qrf" --scene patches >/dev/null || { echo "qrfgen failed"; exit 1; }
"$QRFGEN" qrf "$DIR/raws/Little.qrf" --scene gray --order little >/dev/null || { echo "qrfgen failed"; exit 1; }
cp "$DIR/raws/Patches.qrf" "$DIR/raws/renamed.bin"
cp "$DIR/raws/Little.qrf" "$DIR/raws/little.bin"
printf 'MM\0*\0\0\0\10not a raw file' >"$DIR/raws/plain.bin"
content_type() {
  XDG_DATA_HOME="$DIR/share" XDG_DATA_DIRS="$DIR/share:/usr/share" \
    gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'
}
for f in Patches.qrf renamed.bin little.bin; do
  type=$(content_type "$DIR/raws/$f")
  [ "$type" = image/x-orvel-qrf ] && pass || fail "content type of $f: '$type'"
done
type=$(content_type "$DIR/raws/plain.bin")
[ "$type" != image/x-orvel-qrf ] && pass || fail "a TIFF-like file without the maker note is not a raw file"

# Icons: one SVG and the PNG sizes.
grep -q '<svg' "$DESK/icons/lumidesk.svg" && pass || fail "SVG icon"
for size in 16 22 24 32 48 64 128 256; do
  file "$DESK/icons/lumidesk-$size.png" | grep -q "PNG image data, $size x $size" && pass || fail "icon $size"
done

# The thumbnailer as the .thumbnailer file runs it.
exec_line=$(sed -n 's/^Exec=//p' "$DESK/lumidesk.thumbnailer")
run_line=${exec_line//%s/128}
run_line=${run_line//%i/$DIR/raws/Patches.qrf}
run_line=${run_line//%o/$DIR/thumb.png}
run_line=${run_line/lumidesk-thumbnailer/$THUMBNAILER}
check "thumbnailer" $run_line
file "$DIR/thumb.png" | grep -q "PNG image data, 128 x 85" && pass || fail "thumbnail size: $(file "$DIR/thumb.png")"
head -c 2000 "$DIR/raws/Patches.qrf" >"$DIR/raws/cut.qrf"
"$THUMBNAILER" -s 128 "$DIR/raws/cut.qrf" "$DIR/cut.png" 2>"$DIR/err"
status=$?
[ $status -eq 1 ] && pass || fail "truncated file: status $status"
[ ! -e "$DIR/cut.png" ] && pass || fail "truncated file left an output"
grep -q "not a usable raw file" "$DIR/err" && pass || fail "truncated file: message"
ls "$DIR" | grep -q '\.png\.' && fail "temporary file left behind" || pass

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
