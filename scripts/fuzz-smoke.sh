#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) into
# build-fuzz/ and runs every target on its seed corpus for a short while, two
# at a time. A crash, leak, time-out or sanitizer report fails the script; the
# input that caused it is kept in build-fuzz/findings/.
#   LUMIDESK_FUZZ_SECONDS   seconds per target (default 60)
#   LUMIDESK_FUZZ_JOBS      targets run at once (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${LUMIDESK_FUZZ_SECONDS:-60}
jobs=${LUMIDESK_FUZZ_JOBS:-2}
command -v clang++ >/dev/null || { echo "fuzz-smoke: clang++ is needed (scripts/install-deps.sh)"; exit 1; }

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime
fi
# Only what the fuzz targets need: the Qt-free libraries, qrfgen, the seeds.
# Optimised lightly, with line tables for the reports: quicker to compile.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" \
  -DLUMIDESK_FUZZ=ON -DLUMIDESK_GUI=OFF -DLUMIDESK_TESTS=OFF -DLUMIDESK_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_all

cd build-fuzz
rm -rf corpus findings logs
mkdir -p corpus findings logs
mapfile -t targets < <(find . -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-smoke: no fuzz targets built"; exit 1; }

run_one() {
  local t=$1 status=0
  mkdir -p "corpus/$t"
  "./$t" "corpus/$t" "fuzz-seeds/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=131072 -print_final_stats=1 -artifact_prefix="findings/$t-" >"logs/$t.log" 2>&1 || status=$?
  echo "$status" >"logs/$t.status"
}

failed=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
done
wait
printf '%-22s %10s %12s  %s\n' target runs exec/s result
for t in "${targets[@]}"; do
  status=$(cat "logs/$t.status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "logs/$t.log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "logs/$t.log" | tail -1)
  if [ "$status" -eq 0 ]; then result=ok; else result="FAILED (exit $status)"; failed=1; fi
  printf '%-22s %10s %12s  %s\n' "$t" "${runs:-?}" "${speed:-?}" "$result"
  if [ "$status" -ne 0 ]; then tail -n 40 "logs/$t.log" | sed 's/^/    /'; fi
done
[ "$failed" -eq 0 ] || { echo "fuzz-smoke: findings kept in build-fuzz/findings/"; exit 1; }
