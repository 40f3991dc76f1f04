#!/bin/sh
# Times our JPEG decoding and encoding against djpeg and cjpeg of libjpeg-turbo on the same
# 4000 x 3000 picture, in one run, and prints the ratios (ours / tool; above 1 means we are faster).
# Usage: bench/jpeg_vs_tools.sh [build-folder]   (default: build)
# All figures are CPU time of one process (user + system), which stays meaningful on a busy machine.
set -eu
build=${1:-build}
bench="$build/bin/jpeg_bench"
for tool in djpeg cjpeg python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 1; }
done
[ -x "$bench" ] || { echo "$bench is missing; build the target jpeg_bench first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

OMBRINA_JPEG_BENCH_DIR="$work" "$bench" --benchmark_format=json --benchmark_min_time=2 \
  --benchmark_filter='BM_Jpeg(DecodeFile|DecodeMemory|EncodeMemory|EncodeFile)$' > "$work/ours.json"

python3 - "$work" <<'PY'
import json, os, resource, subprocess, sys

work = sys.argv[1]
megapixels = 4000 * 3000 / 1e6

def tool_rate(command, runs=7):
    """Best megapixels per CPU second of a tool over several runs."""
    best = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = seconds if best is None else min(best, seconds)
    return megapixels / best

ours = {b["name"]: b["MP/s"] for b in json.load(open(os.path.join(work, "ours.json")))["benchmarks"]}
djpeg = tool_rate(["djpeg", "-outfile", os.devnull, os.path.join(work, "picture.jpg")])
cjpeg = tool_rate(["cjpeg", "-quality", "80", "-outfile", os.devnull, os.path.join(work, "picture.ppm")])

rows = [
    ("decode file   vs djpeg", ours["BM_JpegDecodeFile"], djpeg),
    ("decode memory vs djpeg", ours["BM_JpegDecodeMemory"], djpeg),
    ("encode memory vs cjpeg", ours["BM_JpegEncodeMemory"], cjpeg),
    ("encode file   vs cjpeg", ours["BM_JpegEncodeFile"], cjpeg),
]
print(f"{'':24} {'ours MP/s':>10} {'tool MP/s':>10} {'ratio':>7}")
for name, mine, theirs in rows:
    print(f"{name:24} {mine:10.1f} {theirs:10.1f} {mine / theirs:7.3f}")
PY
