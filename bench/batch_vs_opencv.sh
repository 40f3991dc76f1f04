#!/usr/bin/env bash
# A batch of eight different 4000 × 4000 fisheye photographs converted on one thread by
# `ombrina convert` against the OpenCV script a user would write (bench/opencv_batch.py: the float
# map built once, then read, cv2.remap bilinear, JPEG quality 90 per photograph). Whole processes,
# interleaved (the order alternates every round), wall time.
#
#   bench/batch_vs_opencv.sh [BUILD_DIR]        ROUNDS=5 by default; KEEP=1 keeps the work folder
set -euo pipefail

BUILD_DIR=${1:-build}
ROUNDS=${ROUNDS:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
OMBRINA="$BUILD_DIR/bin/ombrina"
SCENE="$BUILD_DIR/bin/ombrina-scene"
PYTHON=/usr/bin/python3
for tool in "$OMBRINA" "$SCENE"; do
    [[ -x $tool ]] || { echo "missing $tool: build the targets ombrina and ombrina-scene" >&2; exit 2; }
done
command -v cjpeg >/dev/null || { echo "cjpeg is needed (libjpeg-turbo-progs)" >&2; exit 2; }
"$PYTHON" -c 'import cv2, numpy' 2>/dev/null || { echo "python3-opencv and numpy are needed" >&2; exit 2; }

WORK=$(mktemp -d)
[[ ${KEEP:-0} == 1 ]] || trap 'rm -rf "$WORK"' EXIT

# Eight different photographs: two curves × two rim angles × two circle sizes.
echo "making 8 photographs of 4000 × 4000 in $WORK …"
n=0
for curve in straight bulging; do
    for rim in 1.5708 1.45; do
        for radius in 1 0.94; do
            "$SCENE" fisheye "$WORK/s$n.bmp" --size 4000x4000 --supersample 1 --curve $curve --rim $rim \
                --radius $radius >/dev/null
            cjpeg -quality 90 "$WORK/s$n.bmp" >"$WORK/photo$n.jpg"
            rm "$WORK/s$n.bmp"
            n=$((n + 1))
        done
    done
done
PHOTOS=("$WORK"/photo?.jpg)

# The OpenCV map must be our geometry: take the lens circle ombrina uses and compare one panorama.
report=$("$OMBRINA" convert "${PHOTOS[0]}" --lens fisheye-180 --threads 1 -o "$WORK/ours0.jpg")
circle=$(sed -n 's/.*lens circle (pixels from the top left): //p' <<<"$report")
center=$(sed -n 's/.*--center \([0-9.,-]*\).*/\1/p' <<<"$circle")
radius=$(sed -n 's/.*--radius \([0-9.]*\).*/\1/p' <<<"$circle")
[[ -n $center && -n $radius ]] || { echo "no lens circle in ombrina's report: $report" >&2; exit 1; }
echo "lens circle: --center $center --radius $radius"
check=$("$PYTHON" "$HERE/opencv_batch.py" --center "$center" --radius "$radius" --check "$WORK/ours0.jpg" \
    -o "$WORK/check" "${PHOTOS[0]}")
echo "OpenCV against ours, first photograph: $check"
mean=$(sed -n 's/mean difference \([0-9.]*\).*/\1/p' <<<"$check")
awk -v m="$mean" 'BEGIN { exit !(m < 3.0) }' || { echo "the OpenCV map is not our geometry" >&2; exit 1; }

seconds() { date +%s.%N; }
run_ours() { "$OMBRINA" convert "${PHOTOS[@]}" --lens fisheye-180 --threads 1 -o "$WORK/ours" >/dev/null; }
run_opencv() {
    "$PYTHON" "$HERE/opencv_batch.py" --center "$center" --radius "$radius" -o "$WORK/opencv" "${PHOTOS[@]}" \
        2>>"$WORK/opencv-phases.txt"
}
timed() {
    local start end
    start=$(seconds)
    "$@"
    end=$(seconds)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

echo "load before: $(uptime)"
ratios=()
printf "%-6s %10s %10s %8s\n" round ombrina opencv ratio
for ((r = 1; r <= ROUNDS; r++)); do
    if ((r % 2)); then
        ours=$(timed run_ours)
        theirs=$(timed run_opencv)
    else
        theirs=$(timed run_opencv)
        ours=$(timed run_ours)
    fi
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
    ratios+=("$ratio")
    printf "%-6s %9ss %9ss %8s\n" "$r" "$ours" "$theirs" "$ratio"
done
echo "load after: $(uptime)"
echo "OpenCV phases (last run): $(tail -n 1 "$WORK/opencv-phases.txt")"
printf "%s\n" "${ratios[@]}" | sort -g | awk '
    { v[NR] = $1 }
    END {
        median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "ombrina / OpenCV: median %.3f, spread %.3f … %.3f over %d rounds\n", median, v[1], v[NR], NR
    }'
