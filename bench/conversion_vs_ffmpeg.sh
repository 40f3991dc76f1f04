#!/usr/bin/env bash
# One 3000 × 3000 fisheye photograph (180°) turned into an equirectangular picture, on one thread:
# our conversion against ffmpeg's v360 filter, same photograph, same run. Prints both times and
# the ratio. Times are CPU seconds (user + system), which a busy machine disturbs least; wall
# times are printed beside them.
#
# usage: bench/conversion_vs_ffmpeg.sh [BUILD_DIR]   (needs ombrina-scene and conversion_bench built)
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo=$work/fisheye.bmp
runs=3

"$bin/ombrina-scene" fisheye "$photo" --size 3000x3000 --supersample 1 --radius 1.0

# Ours: the benchmark loads the same file; CPU time per conversion in ms (csv column 4).
ours_ms=$(OMBRINA_BENCH_FISHEYE_PHOTO=$photo "$bin/conversion_bench" \
    --benchmark_filter='Fisheye3000x3000/threads:1/' --benchmark_repetitions=$runs \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"/ { print $4 }')

# ffmpeg: the same file through v360 (fisheye → equirectangular, bilinear, 3000 × 3000), one
# thread, output discarded; and the same command with a pass-through filter, so that reading the
# file and starting the program can be taken off.
measure() {
    local best=""
    for _ in $(seq $runs); do
        local t
        t=$( { TIMEFORMAT='%U %S %R'; time ffmpeg -v error -nostdin -threads 1 -filter_threads 1 \
               -i "$photo" -vf "$1" -frames:v 1 -f null - ; } 2>&1 | tail -1)
        local cpu wall
        cpu=$(awk '{ print ($1 + $2) * 1000 }' <<<"$t")
        wall=$(awk '{ print $3 * 1000 }' <<<"$t")
        if [[ -z $best ]] || awk -v a="$cpu" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best="$cpu $wall"; fi
    done
    echo "$best"
}
v360=$(measure "v360=input=fisheye:output=equirect:ih_fov=180:iv_fov=180:interp=linear:w=3000:h=3000")
copy=$(measure "null")

read -r v360_cpu v360_wall <<<"$v360"
read -r copy_cpu copy_wall <<<"$copy"
filter_cpu=$(awk -v a="$v360_cpu" -v b="$copy_cpu" 'BEGIN { printf "%.1f", a - b }')

printf 'photograph                 : 3000x3000 fisheye, 180 degrees, output 3000x3000, bilinear, 1 thread\n'
printf 'ombrina conversion         : %8.1f ms CPU (median of %d)\n' "$ours_ms" "$runs"
printf 'ffmpeg v360, whole run     : %8.1f ms CPU, %8.1f ms wall (best of %d)\n' "$v360_cpu" "$v360_wall" "$runs"
printf 'ffmpeg null filter run     : %8.1f ms CPU, %8.1f ms wall\n' "$copy_cpu" "$copy_wall"
printf 'ffmpeg v360 filter alone   : %8.1f ms CPU\n' "$filter_cpu"
awk -v o="$ours_ms" -v w="$v360_cpu" -v f="$filter_cpu" 'BEGIN {
    printf "ratio, whole ffmpeg run    : %.2fx\n", w / o
    printf "ratio, v360 filter alone   : %.2fx\n", f / o
}'
