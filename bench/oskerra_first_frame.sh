#!/bin/bash
# The main program as a user starts it: a fresh process each time, from the moment it is started to
# its first painted frame, once empty and once with a document holding a 4000 × 2000 panorama.
# Prints the median and the spread (min–max) of RUNS starts of each, in milliseconds.
#
# Usage: bench/oskerra_first_frame.sh [build folder] [runs]
# Without a display an Xvfb server is started for the run.
set -euo pipefail

BUILD=${1:-build}
RUNS=${2:-15}
PROGRAM="$BUILD/bin/oskerra_first_frame"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build the oskerra_first_frame target" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed to time the starts" >&2; exit 1; }

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    command -v Xvfb >/dev/null || { echo "no display and no Xvfb" >&2; exit 1; }
    Xvfb :93 -screen 0 1920x1080x24 >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:93
    sleep 1
fi
# A sandbox of its own: no settings, instance mark or registration of the user's are touched.
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$PROGRAM" make-pan "$WORK/panorama-4000x2000.pan" 4000 2000
echo "document: $(stat -c %s "$WORK/panorama-4000x2000.pan") bytes"

python3 - "$PROGRAM" "$RUNS" "$WORK/panorama-4000x2000.pan" <<'PY'
import statistics, subprocess, sys, time
program, runs, document = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def first_frame_ms(extra):
    start = time.monotonic_ns()
    out = subprocess.run([program, "start", *extra], capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        sys.exit(f"oskerra_first_frame failed: {out.stderr}")
    return (int(out.stdout.split()[-1]) - start) / 1e6

for label, extra in (("start to first painted window", []),
                     ("start with the 4000x2000 .pan to its first frame", [document])):
    first_frame_ms(extra)  # one start to warm the file cache
    times = sorted(first_frame_ms(extra) for _ in range(runs))
    print(f"{label}: median {statistics.median(times):.0f} ms (min {times[0]:.0f}, max {times[-1]:.0f}, {runs} runs)")
PY
