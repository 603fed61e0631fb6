#!/usr/bin/env bash
# "cmake --install" into a private prefix: the files land in bin/, share/ and
# etc/; the installed lumidesk-batch finds share/lumidesk/Setting from its
# own place without any environment variable; a second install keeps an
# existing machine.ini; nothing is written into the user's home.
# Usage: bash test_install_tree.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=$(cd "${1:?build dir}" && pwd)
QRFGEN="$BUILD_DIR/qrfgen"
[ -x "$QRFGEN" ] || { echo "missing $QRFGEN"; exit 1; }

DIR=$(mktemp -d /tmp/lumidesk_install_XXXXXX)
trap 'rm -rf "$DIR"' EXIT
passed=0
failed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
pass() { passed=$((passed + 1)); }
present() { if [ -e "$P/$1" ]; then pass; else fail "not installed: $1"; fi; }

P="$DIR/prefix"
mkdir -p "$DIR/home"
if ! cmake --install "$BUILD_DIR" --prefix "$P" >"$DIR/install.log" 2>&1; then
  fail "cmake --install"; sed 's/^/    /' "$DIR/install.log" | tail -20
fi
for f in bin/lumidesk-batch bin/lumidesk-thumbnailer \
         share/lumidesk/Setting/localizeBatch.def share/lumidesk/Setting/ExtParameters.bin \
         share/lumidesk/Setting/ORVEL_T-Q9.dat share/lumidesk/Setting/AdobeRGB1998.icc \
         share/applications/lumidesk.desktop share/metainfo/lumidesk.metainfo.xml \
         share/mime/packages/lumidesk.xml share/thumbnailers/lumidesk.thumbnailer \
         share/icons/hicolor/scalable/apps/lumidesk.svg share/icons/hicolor/48x48/apps/lumidesk.png \
         share/icons/hicolor/256x256/apps/lumidesk.png; do
  present "$f"
done
if [ -x "$BUILD_DIR/lumidesk" ]; then present bin/lumidesk; fi
# Configured for /usr/local (the default) the settings file is under the prefix.
ini=$(find "$P" -path '*/etc/lumidesk/machine.ini' | head -n 1)
[ -n "$ini" ] && pass || fail "machine.ini not made"
[ ! -e "$P/share/lumidesk/Setting/machine.ini" ] && [ ! -e "$P/share/lumidesk/Setting/recollection.dat" ] \
  && pass || fail "user or machine files among the shipped ones"

# The installed batch program, with a clean environment: no variable names a folder.
"$QRFGEN" qrf "$DIR/Gray.qrf" --scene gray >/dev/null || { echo "qrfgen failed"; exit 1; }
env -i HOME="$DIR/home" PATH=/usr/bin:/bin "$P/bin/lumidesk-batch" "$DIR/Gray.qrf" -o "$DIR/out" \
  >"$DIR/stdout" 2>"$DIR/stderr"
status=$?
[ $status -eq 0 ] && pass || { fail "installed lumidesk-batch: status $status"; sed 's/^/    /' "$DIR/stderr"; }
[ -s "$DIR/out/Gray.jpg" ] && pass || fail "no out/Gray.jpg"
grep -q "note:" "$DIR/stderr" && { fail "the installed Setting folder was not found"; sed 's/^/    /' "$DIR/stderr"; } || pass
[ -z "$(ls -A "$DIR/home")" ] && pass || fail "files written into the home folder: $(ls -A "$DIR/home")"

# A second install keeps the machine-wide settings as they are.
if [ -n "$ini" ]; then
  printf '[Settings]\nLoginName=someone\n' >"$ini"
  cmake --install "$BUILD_DIR" --prefix "$P" >"$DIR/install2.log" 2>&1 || fail "second install"
  grep -q "LoginName=someone" "$ini" && pass || fail "machine.ini overwritten by a second install"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
