#!/usr/bin/env bash
# tests/fuzz/run-fuzz.sh SECONDS: builds the fuzz targets with clang (address and undefined-behaviour
# sanitizers) into build-fuzz, writes a seed corpus made by code, and runs each target for SECONDS.
# The corpus stays in build-fuzz/fuzz-corpus and grows from run to run; crash inputs land in
# build-fuzz/fuzz-crashes/TARGET/ and the script fails.
#   FUZZ_BUILD_DIR=dir      another build folder
#   FUZZ_TARGETS="a b"      only these targets
#   CMAKE_ARGS="..."        extra CMake options (a compiler launcher, say)
#   FUZZ_RUNS=N             instead of SECONDS, exactly N inputs per target from the fixed seed 1,
#                           so that a run gives the same verdict on every machine (what CI uses)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:?usage: tests/fuzz/run-fuzz.sh SECONDS}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=${FUZZ_TARGETS:-"bmp_reader_fuzz jpeg_memory_reader_fuzz png_codec_fuzz lens_file_fuzz lens_defaults_fuzz panorama_record_fuzz pan_document_fuzz"}

# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DOMBRINA_FUZZ=ON -DOMBRINA_SANITIZE=address,undefined \
  -DOMBRINA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target fuzz_targets

corpus=$build/fuzz-corpus
"$build/bin/fuzz_seeds" "$corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
for target in $targets; do
  mkdir -p "$corpus/$target" "$build/fuzz-crashes/$target"
  if [ -n "${FUZZ_RUNS:-}" ]; then echo "== $target: $FUZZ_RUNS inputs"; else echo "== $target: $seconds s"; fi
  log=$build/fuzz-crashes/$target.log
  status=0
  if [ -n "${FUZZ_RUNS:-}" ]; then budget=(-runs="$FUZZ_RUNS" -seed=1); else budget=(-max_total_time="$seconds"); fi
  "$build/bin/$target" "${budget[@]}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-crashes/$target/" "$corpus/$target" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$target failed; the input is in $build/fuzz-crashes/$target/"
    exit 1
  fi
done
