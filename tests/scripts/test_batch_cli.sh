#!/usr/bin/env bash
# The lumidesk-batch program as a user runs it: --help, a refused option, a
# folder developed twice into the same output folder (the second run adds
# NAME_1.jpg beside NAME.jpg), a missing file named in the report, and an
# output folder whose folder.lck another process holds.
# Usage: bash test_batch_cli.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=$(cd "${1:?build dir}" && pwd)
BATCH="$BUILD_DIR/lumidesk-batch"
QRFGEN="$BUILD_DIR/qrfgen"
for program in "$BATCH" "$QRFGEN"; do
  [ -x "$program" ] || { echo "missing $program (build the lumidesk-batch and qrfgen targets)"; exit 1; }
done
command -v flock >/dev/null || { echo "missing tool: flock"; exit 1; }

DIR=$(mktemp -d /tmp/lumidesk_batch_cli_XXXXXX)
trap 'rm -rf "$DIR"' EXIT
cd "$DIR"
mkdir -p raws Setting
"$QRFGEN" qrf raws/Gray.qrf --scene gray >/dev/null || { echo "qrfgen failed"; exit 1; }
"$QRFGEN" camera-file Setting/ORVEL_T-Q9.dat >/dev/null
"$QRFGEN" ext-params Setting/ExtParameters.bin >/dev/null
echo "not a raw file" > raws/readme.txt

passed=0
failed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
pass() { passed=$((passed + 1)); }
# expect DESCRIPTION EXPECTED_STATUS ACTUAL_STATUS
expect_status() { if [ "$3" -eq "$2" ]; then pass; else fail "$1: exit status $3, expected $2"; fi; }
# contains DESCRIPTION FILE TEXT
contains() { if grep -qF -- "$3" "$2"; then pass; else fail "$1: no '$3' in"; sed 's/^/    /' "$2" | head -20; fi; }

"$BATCH" --help >help.txt 2>&1; expect_status "--help" 0 $?
contains "--help" help.txt "--params FILE.bsf"
contains "--help" help.txt "--folders same|date|size:MB"

"$BATCH" --folders size:99 -o out raws >out.txt 2>err.txt; expect_status "size:99" 2 $?
contains "size:99" err.txt "--folders"

"$BATCH" --setting Setting --size 640x432 -o out raws/ >out1.txt 2>err1.txt; expect_status "first run" 0 $?
contains "first run" out1.txt "out/Gray.jpg"
contains "first run" err1.txt "[0/1] raws/Gray.qrf"
if [ "$(head -c 2 out/Gray.jpg | od -An -tx1 | tr -d ' ')" = "ffd8" ]; then pass; else fail "out/Gray.jpg is no JPEG"; fi

"$BATCH" --setting Setting --size 640x432 -o out raws/ raws/Missing.qrf >out2.txt 2>err2.txt
expect_status "second run with a missing file" 1 $?
contains "second run" out2.txt "out/Gray_1.jpg"
contains "second run" err2.txt "failed: raws/Missing.qrf"
[ "$(ls out | sort | tr '\n' ' ')" = "Gray.jpg Gray_1.jpg " ] && pass || fail "out holds $(ls out | tr '\n' ' ')"

# Another process holds the lock of the output folder: nothing is developed.
flock -n out/folder.lck "$BATCH" --setting Setting --size 640x432 -o out raws/ >out3.txt 2>err3.txt
expect_status "locked folder" 1 $?
contains "locked folder" err3.txt "in use by another batch"
[ "$(ls out | sort | tr '\n' ' ')" = "Gray.jpg Gray_1.jpg folder.lck " ] && pass || fail "out holds $(ls out | tr '\n' ' ')"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
