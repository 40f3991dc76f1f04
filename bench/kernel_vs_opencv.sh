#!/usr/bin/env bash
# The conversion kernels alone on one thread against OpenCV's cv2.remap with a ready float map
# (bench/opencv_remap.py), interleaved in rounds in one run so that both see the same machine load.
# Prints per geometry and side: our ns per output pixel, OpenCV's, and the ratio ours / OpenCV
# (below 1: ours is faster), each as the median over the rounds with the spread (min–max). Both
# sides measure CPU time per output pixel, which a busy machine disturbs less than wall time.
#
# usage: bench/kernel_vs_opencv.sh [BUILD_DIR]   (a Release build with -DOMBRINA_BENCH=ON)
#   ROUNDS=5 SIDES="2000 4000 6000" KERNEL=Avx2 (or Scalar) bench/kernel_vs_opencv.sh build-rel
# The ring rows need a RoundKernel… benchmark taking the side as its argument; without one in the
# build they are skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bin=$build/bin
rounds=${ROUNDS:-5}
sides=${SIDES:-2000 4000 6000}
kernel=${KERNEL:-Avx2}
python=/usr/bin/python3
fisheye_bench=$bin/fisheye_kernel_bench

if [[ ! -x $fisheye_bench ]]; then
    echo "no $fisheye_bench: build with -DOMBRINA_BENCH=ON" >&2
    exit 1
fi
if ! $python -c 'import cv2, numpy' 2>/dev/null; then
    echo "OpenCV for $python is missing (WITH_BENCH=1 ./setup.sh installs it)" >&2
    exit 1
fi

# The ring benchmark, if the build has one: the binary and the test name for a side.
ring_bench=""
ring_name=""
for candidate in "$bin"/*_bench; do
    name=$("$candidate" --benchmark_list_tests 2>/dev/null | grep -m1 -E "^RoundKernel[^/]*${kernel}[^/]*/" || true)
    if [[ -n $name ]]; then
        ring_bench=$candidate
        ring_name=${name%%/*}
        break
    fi
done

# ns/px of one Google Benchmark test (exact name), from its JSON report.
ours() {
    "$1" --benchmark_filter="^$2(/|\$)" --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null |
        $python -c 'import json, sys
b = [x for x in json.load(sys.stdin)["benchmarks"] if "ns/px" in x]
print("%.3f" % b[0]["ns/px"] if b else "")'
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
    for side in $sides; do
        mine=$(ours "$fisheye_bench" "FisheyeKernel${kernel}/side:$side")
        theirs=$($python "$here/opencv_remap.py" --geometry fisheye --repeats 3 "$side" | awk '{ print $3 }')
        [[ -n $mine && -n $theirs ]] && echo "fisheye $side $mine $theirs" >>"$results"
        if [[ -n $ring_bench ]] && "$ring_bench" --benchmark_list_tests 2>/dev/null | grep -qE "^$ring_name/side:$side(/|\$)"; then
            mine=$(ours "$ring_bench" "$ring_name/side:$side")
            theirs=$($python "$here/opencv_remap.py" --geometry ring --repeats 3 "$side" | awk '{ print $3 }')
            [[ -n $mine && -n $theirs ]] && echo "ring $side $mine $theirs" >>"$results"
        fi
    done
    echo "round $round of $rounds done" >&2
done
[[ -n $ring_bench ]] || echo "ring: no RoundKernel${kernel} benchmark in this build, skipped" >&2

echo "load: $(uptime | sed 's/.*load average/load average/')"
$python - "$results" "$kernel" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    geometry, side, mine, theirs = line.split()
    rows.setdefault((geometry, int(side)), []).append((float(mine), float(theirs)))
def cell(values):
    return f"{statistics.median(values):7.2f} ({min(values):.2f}-{max(values):.2f})"
print(f"{'kernel':8} {'side':>5}  {'ours ns/px (spread)':>22}  {'cv2.remap ns/px':>22}  {'ours / cv2.remap':>22}")
for (geometry, side), pairs in sorted(rows.items()):
    mine = [m for m, _ in pairs]
    theirs = [t for _, t in pairs]
    ratios = [m / t for m, t in pairs]
    print(f"{geometry:8} {side:5}  {cell(mine):>22}  {cell(theirs):>22}  {cell(ratios):>22}   ({len(pairs)} rounds, {sys.argv[2]})")
PY
