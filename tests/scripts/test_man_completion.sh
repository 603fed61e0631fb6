#!/usr/bin/env bash
# The manual pages made from the --help texts render without warnings and
# name every option the help names; the bash completion of lumidesk-batch
# offers the options and their fixed values the help lists.
# Usage: bash test_man_completion.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=$(cd "${1:?build dir}" && pwd)
SOURCE_DIR=$(cd "${2:?source dir}" && pwd)
command -v man >/dev/null || { echo "missing tool: man"; exit 1; }
DIR=$(mktemp -d /tmp/lumidesk_man_XXXXXX)
trap 'rm -rf "$DIR"' EXIT
passed=0
failed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
pass() { passed=$((passed + 1)); }

for program in lumidesk lumidesk-batch lumidesk-thumbnailer; do
  [ -x "$BUILD_DIR/$program" ] || continue
  page="$BUILD_DIR/man/$program.1"
  [ -s "$page" ] || { fail "no manual page $page"; continue; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$DIR/out" 2>"$DIR/err"
  [ -s "$DIR/out" ] && [ ! -s "$DIR/err" ] && pass || { fail "$program.1 renders with warnings"; head "$DIR/err"; }
  grep -q "^.SH SYNOPSIS" "$page" && grep -qF ".B ${program//-/\\-}" "$page" && pass || fail "$program.1 synopsis"
  # Every option of the help is in the page.
  "$BUILD_DIR/$program" --help | grep -oE -- '(^|[ ,])--[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u >"$DIR/options"
  [ -s "$DIR/options" ] && pass || fail "$program --help names no option"
  while read -r option; do
    grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$page" && pass || fail "$program.1 lacks $option"
  done <"$DIR/options"
done

# Completion, as bash runs it after a Tab.
BATCH="$BUILD_DIR/lumidesk-batch"
# shellcheck source=/dev/null
source "$SOURCE_DIR/resources/completion/lumidesk-batch"
complete_words() {
  COMP_WORDS=("$BATCH" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _lumidesk_batch
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect_words() { local got; got=$(complete_words "${@:2}"); [ "$got" = "$1" ] && pass || fail "complete ${*:2}: '$got', expected '$1'"; }
expect_words "--folders --format " --fo
expect_words "jpeg tiff tiff16 " --format ""
expect_words "tiff tiff16 " --format t
expect_words "date same size: " --folders ""
expect_words "adobe-rgb srgb " --colour-space ""
mkdir -p "$DIR/sub/raws"
touch "$DIR/sub/a.qrf" "$DIR/sub/b.txt"
expect_words "$DIR/sub/a.qrf $DIR/sub/raws " "$DIR/sub/"
expect_words "$DIR/sub/raws " -o "$DIR/sub/"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
