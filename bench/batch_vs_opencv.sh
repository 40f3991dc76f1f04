#!/usr/bin/env bash
# A batch of eight different 4000 × 4000 fisheye photographs converted on one thread by
# `ombrina convert` against the OpenCV script a user would write (bench/opencv_batch.py: the float
# map built once, then read, cv2.remap bilinear, JPEG quality 90 per photograph). Whole processes,
# interleaved (the order alternates every round): wall time, and CPU time (user + system), which a
# busy shared machine disturbs less. Beside the whole OpenCV script, its
# time without building the map (the photographs' own work), and ombrina with a budget too small to
# keep the shared mapping (every photograph computes its own mapping, as before batches shared it).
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
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for the CPU times" >&2; exit 2; }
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

OURS=("$OMBRINA" convert "${PHOTOS[@]}" --lens fisheye-180 --threads 1 -o "$WORK/ours")
# A budget of one megabyte has no room for the shared mapping: every photograph computes its own.
UNSHARED=("$OMBRINA" convert "${PHOTOS[@]}" --lens fisheye-180 --threads 1 --memory 1 -o "$WORK/unshared")
OPENCV=("$PYTHON" "$HERE/opencv_batch.py" --center "$center" --radius "$radius" -o "$WORK/opencv" "${PHOTOS[@]}")
# "WALL CPU" in seconds for one command; what it writes on standard error goes to $WORK/stderr.txt.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt"
    awk '{ printf "%.3f %.3f", $1, $2 + $3 }' "$WORK/time.txt"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "load before: $(uptime)"
ratios=() mapless=() unshared=() cpuRatios=() cpuUnshared=()
echo "wall seconds (CPU seconds)"
printf "%-5s %17s %17s %13s %17s %7s %12s %15s\n" round ombrina opencv opencv-no-map unshared ratio ratio-no-map shared/unshared
for ((r = 1; r <= ROUNDS; r++)); do
    if ((r % 2)); then
        read -r ours oursCpu <<<"$(timed "${OURS[@]}")"
        read -r theirs theirsCpu <<<"$(timed "${OPENCV[@]}")"
        cp "$WORK/stderr.txt" "$WORK/opencv-phases.txt"
        read -r alone aloneCpu <<<"$(timed "${UNSHARED[@]}")"
    else
        read -r alone aloneCpu <<<"$(timed "${UNSHARED[@]}")"
        read -r theirs theirsCpu <<<"$(timed "${OPENCV[@]}")"
        cp "$WORK/stderr.txt" "$WORK/opencv-phases.txt"
        read -r ours oursCpu <<<"$(timed "${OURS[@]}")"
    fi
    cpuRatios+=("$(ratio "$oursCpu" "$theirsCpu")")
    cpuUnshared+=("$(ratio "$oursCpu" "$aloneCpu")")
    map=$(sed -n 's/^map \([0-9.]*\) s.*/\1/p' "$WORK/opencv-phases.txt")
    noMap=$(awk -v a="$theirs" -v m="$map" 'BEGIN { printf "%.3f", a - m }')
    ratios+=("$(ratio "$ours" "$theirs")")
    mapless+=("$(ratio "$ours" "$noMap")")
    unshared+=("$(ratio "$ours" "$alone")")
    printf "%-5s %17s %17s %12ss %17s %7s %12s %15s\n" "$r" "$ours ($oursCpu)" "$theirs ($theirsCpu)" "$noMap" \
        "$alone ($aloneCpu)" "${ratios[-1]}" "${mapless[-1]}" "${unshared[-1]}"
done
echo "load after: $(uptime)"
echo "OpenCV phases (last run): $(cat "$WORK/opencv-phases.txt")"
summary() {
    printf "%s\n" "${@:2}" | sort -g | awk -v name="$1" '
        { v[NR] = $1 }
        END {
            median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%s: median %.3f, spread %.3f … %.3f over %d rounds\n", name, median, v[1], v[NR], NR
        }'
}
summary "ombrina / OpenCV script" "${ratios[@]}"
summary "ombrina / OpenCV script without its map building" "${mapless[@]}"
summary "ombrina with / without the shared mapping" "${unshared[@]}"
summary "CPU time: ombrina / OpenCV script" "${cpuRatios[@]}"
summary "CPU time: ombrina with / without the shared mapping" "${cpuUnshared[@]}"
