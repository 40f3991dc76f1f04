#!/bin/bash
# The main program's view turning a 4000 × 2000 panorama as a held button turns it, with a client
# area of about 1280 × 720 and 1920 × 1080 (each in an Xvfb screen of its own), beside the player's
# frame pacing with nothing drawn around the same work per frame (bench/pacing_floor): the frames
# per second painted, mean of the seconds after the first, and the slowest second.
#
# Usage: bench/oskerra_view_fps.sh [build folder] [seconds] [work ms at 1280x720] [work ms at 1920x1080]
# (the work per frame as build/bin/oskerra_view_frame_bench measures it)
set -euo pipefail
BUILD=${1:-build}
SECONDS_EACH=${2:-10}
WORK_SMALL=${3:-3.5}
WORK_LARGE=${4:-9}
for program in oskerra_view_fps oskerra_first_frame pacing_floor; do
    [ -x "$BUILD/bin/$program" ] || { echo "no $BUILD/bin/$program: build it first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
"$BUILD/bin/oskerra_first_frame" make-pan "$WORK/panorama.pan" 4000 2000

summary() {  # reads "fps N ..." lines, leaves out the first second
    awk '/^fps/ { n++; if (n > 1) { sum += $2; m++; if (min == "" || $2 < min) min = $2 } }
         /^client area/ { size = $3 }
         END { if (m) printf "mean %.1f fps, slowest second %s%s\n", sum / m, min, (size ? ", client area " size : "") }'
}

# The screen is the client area plus the menus, the control bar and the status bar.
for size in "1280x720 1280x830 $WORK_SMALL" "1920x1080 1920x1190 $WORK_LARGE"; do
    set -- $size
    Xvfb :94 -screen 0 "${2}x24" >/dev/null 2>&1 &
    XVFB_PID=$!
    sleep 1
    printf '%-10s view:  ' "$1"
    DISPLAY=:94 "$BUILD/bin/oskerra_view_fps" "$WORK/panorama.pan" "$SECONDS_EACH" 2>/dev/null | summary
    kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    printf '%-10s floor: ' "$1"
    "$BUILD/bin/pacing_floor" --work-ms "$3" --seconds "$SECONDS_EACH" 2>&1 >/dev/null |
        sed -n 's/^frames per second while moving: /fps /p' | summary
done
