#!/bin/bash
# Side by side: the viewer turning a panorama at 1280×720 in standard quality against the player's
# own frame pacing with nothing drawn (bench/pacing_floor) around 1 ms and 4 ms of pure arithmetic.
# Each runs for the same number of seconds, one after the other, and each reports the frames it
# made in every second. The table gives the mean rate, the seconds that held 59 or more and the
# slowest second; the first second (the period starts at 30 frames per second) is left out.
#
# If the floor misses 60 as often as the viewer does, what costs the frames is the machine's
# scheduling (stalls of tens of milliseconds, which the pacing answers with a longer period for
# four frames), not the drawing.
#
# Usage: bench/viewer_vs_pacing_floor.sh [build folder] [panorama picture] [seconds]
# Without a display an Xvfb server is started for the run.
set -euo pipefail

BUILD=${1:-build}
PANORAMA=${2:-out/round-360-panorama.jpg}
SECONDS_EACH=${3:-15}
VIEWER="$BUILD/bin/ombrina-viewer"
FLOOR="$BUILD/bin/pacing_floor"
for program in "$VIEWER" "$FLOOR"; do
    [ -x "$program" ] || { echo "no $program: build the ombrina-viewer and pacing_floor targets" >&2; exit 1; }
done
[ -f "$PANORAMA" ] || { echo "no panorama $PANORAMA: run ./run-sample.sh or give one" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed to read the results" >&2; exit 1; }

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "no display and no Xvfb" >&2; exit 1; }
    for n in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUMBER=$n; break; }
    done
    Xvfb ":$DISPLAY_NUMBER" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$DISPLAY_NUMBER"
    sleep 1
fi

timeout "$SECONDS_EACH" "$VIEWER" --size 1280x720 --turn 30 --report-fps "$PANORAMA" 2>"$WORK/viewer.txt" || true
"$FLOOR" --work-ms 1 --seconds "$SECONDS_EACH" 2>"$WORK/floor1.txt" >"$WORK/floor1.summary"
"$FLOOR" --work-ms 4 --seconds "$SECONDS_EACH" 2>"$WORK/floor4.txt" >"$WORK/floor4.summary"

python3 - "$WORK" <<'EOF'
import sys, re
work = sys.argv[1]
def rates(name):
    values = [float(m.group(1)) for line in open(f"{work}/{name}.txt")
              if (m := re.match(r"frames per second while moving: ([0-9.]+)", line))]
    return values[1:]
print(f"{'':32} {'seconds':>7} {'mean fps':>8} {'>= 59':>6} {'slowest':>7}")
for label, name in [("viewer 1280x720 standard", "viewer"), ("pacing floor, 1 ms of work", "floor1"),
                    ("pacing floor, 4 ms of work", "floor4")]:
    r = rates(name)
    if not r:
        print(f"{label:32} no reports"); continue
    print(f"{label:32} {len(r):7d} {sum(r)/len(r):8.1f} {sum(v >= 59 for v in r):6d} {min(r):7.1f}")
EOF
cat "$WORK/floor1.summary" "$WORK/floor4.summary"
