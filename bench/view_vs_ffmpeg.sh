#!/bin/bash
# Side by side: our view renderer against ffmpeg's v360 filter (equirectangular → flat), one thread
# each, the same 8191×4096 panorama, a 1280×720 view with a 45° horizontal field of view, bilinear
# and nearest. Prints the time per frame of both and their ratio (ffmpeg / ours), wall clock and
# CPU time (the CPU figure is the fairer one on a busy machine).
#
# Usage: bench/view_vs_ffmpeg.sh [build folder] [frames]
set -euo pipefail

BUILD=${1:-build}
FRAMES=${2:-60}
BENCH="$BUILD/bin/view_bench"
[ -x "$BENCH" ] || { echo "no $BENCH: build the view_bench target first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed to read the results" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
RAW="$WORK/panorama.bgr24"

# Ours. The benchmark writes the panorama it draws from as raw top-down bgr24.
VIEW_BENCH_PANORAMA_RAW="$RAW" "$BENCH" \
    --benchmark_filter='BM_ViewDraw/w:1280/h:720/mode:[01]/motion:0/threads:1/' \
    --benchmark_min_time=1 --benchmark_format=json >"$WORK/ours.json"

# The drawn 1280×720 rectangle lies in a 1280×736 view whose focal length gives 45° across.
VFOV=$(python3 -c 'import math; print(math.degrees(2*math.atan(360/640*math.tan(math.pi/8))))')

# ffmpeg: convert the picture once, repeat it in memory, project every repetition with v360.
# The per-frame time is the difference between a run of FRAMES + 1 frames and a run of 1 frame.
ffmpeg_seconds() {  # interp frames → "wall cpu"
    local interp=$1 frames=$2
    ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 \
        -f rawvideo -pix_fmt bgr24 -s 8191x4096 -i "$RAW" \
        -vf "format=gbrp,loop=loop=$((frames - 1)):size=1:start=0,v360=input=e:output=flat:h_fov=45:v_fov=$VFOV:w=1280:h=720:yaw=57.3:pitch=11.5:interp=$interp" \
        -f null - 2>&1 | sed -n 's/.*utime=\([0-9.]*\)s.*rtime=\([0-9.]*\)s.*/\2 \1/p'
}

report() {  # label interp mode
    local label=$1 interp=$2 mode=$3
    local one many
    one=$(ffmpeg_seconds "$interp" 1)
    many=$(ffmpeg_seconds "$interp" $((FRAMES + 1)))
    python3 - "$WORK/ours.json" "$mode" "$one" "$many" "$FRAMES" "$label" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
mode, one, many, frames, label = sys.argv[2], sys.argv[3].split(), sys.argv[4].split(), int(sys.argv[5]), sys.argv[6]
run = next(b for b in data["benchmarks"] if f"/mode:{mode}/" in b["name"])
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
ours_wall, ours_cpu = run["real_time"] * scale, run["cpu_time"] * scale
ff_wall = (float(many[0]) - float(one[0])) * 1e3 / frames
ff_cpu = (float(many[1]) - float(one[1])) * 1e3 / frames
print(f"{label:9s} ours {ours_wall:7.2f} ms wall {ours_cpu:7.2f} ms cpu ({1e3/ours_wall:6.1f} fps) | "
      f"ffmpeg v360 {ff_wall:7.2f} ms wall {ff_cpu:7.2f} ms cpu | ratio ffmpeg/ours: "
      f"{ff_wall/ours_wall:5.2f} wall, {ff_cpu/ours_cpu:5.2f} cpu")
EOF
}

echo "1280x720 view from 8191x4096, one thread, $FRAMES frames for ffmpeg"
report bilinear linear 1
report nearest near 0
