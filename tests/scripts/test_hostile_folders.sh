#!/usr/bin/env bash
# lumidesk-batch in hostile folders, one case per row of the table below, each
# in a scratch folder of its own and under a time limit (a run that hangs
# fails its case instead of blocking the tests):
#   links planted as folder.lck or as a stage dump name (the link's target
#   stays untouched), runs killed in the middle of a 16-bit TIFF (nothing under
#   the final name; the next run writes the whole file under that name), FIFOs
#   as inputs and as settings files (named, skipped, the run ends), paths too
#   long (named as such) and a file whose name starts with "-".
# Usage: bash test_hostile_folders.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=$(cd "${1:?build dir}" && pwd)
BATCH="$BUILD_DIR/lumidesk-batch"
QRFGEN="$BUILD_DIR/qrfgen"
for program in "$BATCH" "$QRFGEN"; do
  [ -x "$program" ] || { echo "missing $program (build the lumidesk-batch and qrfgen targets)"; exit 1; }
done
LIMIT=120   # seconds any one run may take

ROOT=$(mktemp -d /tmp/lumidesk_hostile_XXXXXX)
trap 'rm -rf "$ROOT"' EXIT
mkdir -p "$ROOT/common/Setting"
"$QRFGEN" qrf "$ROOT/common/Gray.qrf" --scene gray >/dev/null || { echo "qrfgen failed"; exit 1; }
"$QRFGEN" camera-file "$ROOT/common/Setting/ORVEL_T-Q9.dat" >/dev/null
"$QRFGEN" ext-params "$ROOT/common/Setting/ExtParameters.bin" >/dev/null

passed=0
failed=0
fail() { failed=$((failed + 1)); echo "FAIL [$CASE]: $*"; }
pass() { passed=$((passed + 1)); }
check() { if eval "$2"; then pass; else fail "$1"; fi; }
expect_status() { if [ "$2" -eq "$1" ]; then pass; else fail "exit status $2, expected $1"; sed 's/^/    /' err.txt | head -20; fi; }
contains() { if grep -qF -- "$2" "$1"; then pass; else fail "no '$2' in $1:"; sed 's/^/    /' "$1" | head -20; fi; }
listing() { (cd "$1" && ls -A | sort | tr '\n' ' '); }
# run ARGS...: the batch on the scratch folder's inputs, stdout/stderr kept.
run() { timeout "$LIMIT" "$BATCH" --setting Setting --size 640x432 "$@" >out.txt 2>err.txt; }

# A fresh scratch folder: raws/Gray.qrf, Setting/, and victim (a file of
# someone else's that no link may let the program change).
scratch() {
  CASE=$1
  cd "$ROOT" && rm -rf "case" && mkdir -p case/raws case/out && cd case
  cp -r "$ROOT/common/Setting" Setting
  cp "$ROOT/common/Gray.qrf" raws/Gray.qrf
  printf 'secret notes' > victim
}
victim_untouched() { check "victim changed" '[ "$(cat victim)" = "secret notes" ]'; }

# --- links ------------------------------------------------------------------
# plant KIND TARGET NAME: a symbolic link, a dangling link or a hard link.
plant() {
  case "$1" in
    symlink) ln -s "$PWD/$2" "$3" ;;
    dangling) ln -s "$PWD/ghost" "$3" ;;
    hardlink) ln "$2" "$3" ;;
  esac
}

lock_link() {   # a link as out/folder.lck: nothing is written, the target stays
  plant "$1" victim out/folder.lck
  run -o out raws; expect_status 1 $?
  contains err.txt "folder.lck is a link"
  victim_untouched
  check "a dangling link created its target" '[ ! -e ghost ]'
  check "an output was written: $(listing out)" '[ ! -e out/Gray.jpg ]'
}

dump_link() {   # a link as a stage dump name: replaced by the dump, the target stays
  mkdir dump
  plant "$1" victim dump/Gray-raw.ppm
  run --dump-stages dump raws; expect_status 0 $?
  victim_untouched
  check "a dangling link created its target" '[ ! -e ghost ]'
  check "the dump is not a regular file of its own" '[ -f dump/Gray-raw.ppm ] && [ ! -L dump/Gray-raw.ppm ]'
  check "the dump is no PPM" '[ "$(head -c 2 dump/Gray-raw.ppm)" = "P6" ]'
  check "victim still has a second name" '[ "$(stat -c %h victim)" = 1 ]'
}

# --- interrupted runs ---------------------------------------------------------
tiff_complete() {   # tiff_complete W H: the 16-bit TIFF, readable to the end
  local w=$1 h=$2
  check "no out/Gray.tif after the second run: $(listing out)" '[ -f out/Gray.tif ]'
  check "the second run did not take the name: $(listing out)" '[ ! -e out/Gray_1.tif ]'
  if command -v tiffinfo >/dev/null; then
    tiffinfo -D out/Gray.tif >tiffinfo.txt 2>&1; check "tiffinfo -D fails on out/Gray.tif" '[ $? -eq 0 ]'
    contains tiffinfo.txt "Image Width: $w Image Length: $h"
    contains tiffinfo.txt "Bits/Sample: 16"
  fi
  # Three 16-bit samples per pixel at least.
  check "out/Gray.tif too short" '[ "$(stat -c %s out/Gray.tif)" -ge $((w * h * 6)) ]'
}

killed_tiff() {   # SIGKILL while the TIFF is being written
  local out pid child attempt caught=0 fds
  out="$PWD/out"
  # The write lasts a moment only: the largest size (an 81 MB file) keeps it
  # open longest, and a run that ends before it is caught is tried again (its
  # finished file removed).
  for attempt in 1 2 3 4 5 6; do
    rm -f out/*
    timeout "$LIMIT" "$BATCH" --setting Setting --format tiff16 --size 4512x3000 -o out raws >out.txt 2>err.txt &
    pid=$!
    child=
    while [ -z "$child" ] && kill -0 "$pid" 2>/dev/null; do child=$(pgrep -P "$pid" -x lumidesk-batch); done
    # Kill it as soon as a file it writes in out/ (not the lock) holds bytes.
    while [ -n "$child" ] && kill -0 "$child" 2>/dev/null; do
      fds=$(find /proc/"$child"/fd -lname "$out/*" ! -lname "*/folder.lck" 2>/dev/null | head -1)
      if [ -n "$fds" ] && [ "$(stat -L -c %s "$fds" 2>/dev/null || echo 0)" -gt 0 ]; then
        kill -9 "$child" && caught=1
        break
      fi
    done
    wait "$pid"
    [ "$caught" = 1 ] && break
  done
  check "every run ended before its TIFF could be caught being written" '[ "$caught" = 1 ]'
  check "a file under a final name after SIGKILL: $(listing out)" '[ -z "$(ls out | grep -v "^folder.lck$")" ]'
  timeout "$LIMIT" "$BATCH" --setting Setting --format tiff16 --size 4512x3000 -o out raws >out.txt 2>err.txt
  expect_status 0 $?
  tiff_complete 4512 3000
}

size_limited_tiff() {   # a file-size limit ends the run (SIGXFSZ) in the middle of the TIFF
  # 1504 x 1000 x 6 bytes is about 9 MB; the limit is 2 MB.
  (ulimit -f 2048; exec timeout "$LIMIT" "$BATCH" --setting Setting --format tiff16 --size 1504x1000 -o out raws) \
    >out.txt 2>err.txt
  check "the size limit did not end the run" '[ $? -ne 0 ]'
  check "a file under a final name after the size limit: $(listing out)" '[ -z "$(ls out | grep -v "^folder.lck$")" ]'
  timeout "$LIMIT" "$BATCH" --setting Setting --format tiff16 --size 1504x1000 -o out raws >out.txt 2>err.txt
  expect_status 0 $?
  tiff_complete 1504 1000
}

# --- FIFOs --------------------------------------------------------------------
fifo_input() {   # in a folder input and named directly: named, skipped, the run ends
  mkfifo raws/Fifo.qrf
  run -o out raws; expect_status 1 $?
  contains err.txt "skipped: raws/Fifo.qrf: not a regular file"
  contains err.txt "1 of 2 files written"
  check "out/Gray.jpg not written" '[ -f out/Gray.jpg ]'
  run -o out raws/Fifo.qrf raws/Gray.qrf; expect_status 1 $?
  contains err.txt "skipped: raws/Fifo.qrf: not a regular file"
  check "out/Gray_1.jpg not written" '[ -f out/Gray_1.jpg ]'
}

fifo_setting() {   # FIFOs as the tool-parameter file, camera file and parameter set
  rm Setting/ExtParameters.bin Setting/ORVEL_T-Q9.dat
  mkfifo Setting/ExtParameters.bin Setting/ORVEL_T-Q9.dat set.bsf
  run -o out raws; expect_status 0 $?   # built-in values, as for a missing file
  contains err.txt "Setting/ExtParameters.bin cannot be read"
  check "out/Gray.jpg not written" '[ -f out/Gray.jpg ]'
  run --params set.bsf -o out raws; expect_status 2 $?
  contains err.txt "set.bsf: cannot be read as a whole parameter set"
}

# --- names --------------------------------------------------------------------
long_paths() {   # a 300-character path; an output name too long for the folder
  local deep name
  deep=raws/$(printf 'd%.0s' $(seq 1 120))/$(printf 'e%.0s' $(seq 1 120))
  mkdir -p "$deep"
  name=$(printf 'n%.0s' $(seq 1 $((300 - ${#PWD} - 1 - ${#deep} - 1 - 4)))).qrf
  cp raws/Gray.qrf "$deep/$name"
  check "the long path is not 300 characters" '[ ${#PWD} -gt 0 ] && [ $(( ${#PWD} + 1 + ${#deep} + 1 + ${#name} )) -eq 300 ]'
  run -o out "$PWD/$deep"; expect_status 1 $?
  contains err.txt "skipped: $PWD/$deep/$name: path too long"
  run -o out "$PWD/$deep/$name" raws/Gray.qrf; expect_status 1 $?
  contains err.txt "failed: $PWD/$deep/$name: opening the raw file failed with status 1024 (path too long)"
  contains err.txt "1 of 2 files written"
  # Named relatively the input is short enough, but its output name in an
  # absolute output folder is not: that file fails, the run goes on.
  name=$(printf 'r%.0s' $(seq 1 245)).qrf
  cp raws/Gray.qrf "raws/$name"
  (cd raws && timeout "$LIMIT" "$BATCH" --setting ../Setting --size 640x432 -o "$PWD/../out" "$name" Gray.qrf) >out.txt 2>err.txt
  expect_status 1 $?
  contains err.txt "failed: $name: writing the output file failed with status 1024 (path too long)"
  check "a too-long name counted as a space problem" '! grep -q "free space" err.txt'
  contains err.txt "1 of 2 files written"
}

dash_name() {   # -- ends the options; --null ends each written path with NUL
  cp raws/Gray.qrf ./-x.qrf
  run -o out --null -- -x.qrf; expect_status 0 $?
  check "out/-x.jpg not written: $(listing out)" '[ -f out/-x.jpg ]'
  check "the written path is not NUL-terminated: $(od -c out.txt | head -3)" \
    '[ "$(od -An -c out.txt | tr -s " " | sed "s/^ //")" = "o u t / - x . j p g \\0" ]'
  run -o out -x.qrf; expect_status 2 $?   # without "--" it is an unknown option
}

# The table: case name, then the function and its argument.
cases=(
  "lock-symlink        lock_link symlink"
  "lock-dangling-link  lock_link dangling"
  "lock-hard-link      lock_link hardlink"
  "dump-symlink        dump_link symlink"
  "dump-dangling-link  dump_link dangling"
  "dump-hard-link      dump_link hardlink"
  "kill-9-tiff16       killed_tiff"
  "size-limit-tiff16   size_limited_tiff"
  "fifo-input          fifo_input"
  "fifo-settings       fifo_setting"
  "long-paths          long_paths"
  "dash-name-and-null  dash_name"
)
for row in "${cases[@]}"; do
  read -r name fn arg <<<"$row"
  scratch "$name"
  $fn ${arg:-}
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
