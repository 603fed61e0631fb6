#!/usr/bin/env bash
# Installs what is missing, builds, generates sample raw files and develops
# the samples/ folder with the headless batch program into out/ as Exif JPEG
# files.
#   bash scripts/run-sample.sh [extra lumidesk-batch options...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/make-samples.sh build

# The Setting folder beside the program; when it lacks the camera parameter
# file or the tool-parameter file, the generator's sample files (whose gains
# match the generated raw files) are used from samples/Setting.
setting=build/Setting
if [ ! -f "$setting/ORVEL_T-Q9.dat" ] || [ ! -f "$setting/ExtParameters.bin" ]; then
  setting=samples/Setting
  mkdir -p "$setting"
  [ -f "$setting/ORVEL_T-Q9.dat" ] || build/qrfgen camera-file "$setting/ORVEL_T-Q9.dat"
  [ -f "$setting/ExtParameters.bin" ] || build/qrfgen ext-params "$setting/ExtParameters.bin"
fi

mkdir -p out
rm -f out/*.jpg
shopt -s nullglob
raws=(samples/*.qrf)
if [ ${#raws[@]} -eq 0 ]; then
  echo "run-sample: no sample raw files in samples/" >&2
  exit 1
fi
echo "Developing the raw files of samples/ into out/ (Setting: $setting):"
# The folder form: every raw file of samples/, in name order. The program
# prints each file it writes on standard output, progress on standard error.
status=0
written="$(build/lumidesk-batch --setting "$setting" --format jpeg -o out/ "$@" samples/)" || status=$?
echo "Written:"
if [ -n "$written" ]; then
  while IFS= read -r file; do
    [ -f "$file" ] && ls -l "$file"
  done <<< "$written"
else
  echo "  nothing"
fi
# With a display, the desktop program opens on the same folder.
if [ -n "${DISPLAY:-}" ] && [ -x build/lumidesk ] && [ -z "${CI:-}" ]; then
  echo "Starting the desktop program on samples/"
  exec build/lumidesk "$PWD/samples/"
fi
exit "$status"
