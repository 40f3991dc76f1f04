#!/usr/bin/env bash
# One 4000 × 4000 fisheye photograph (180°, JPEG quality 90) converted to a panorama JPEG by
# `ombrina convert`, on 1 thread against 2 threads: a fresh process each run, after a pause of a few
# seconds so that its memory starts cold, as a user runs it. The two are interleaved (the order
# alternates round by round) so that a busy machine disturbs both alike. Prints the wall and CPU
# (user + system) medians of each, and the 2-thread/1-thread ratio of each round's pair with its
# median, lowest and highest. Both outputs must be the same file.
#
# usage: bench/threads_vs_one.sh [BUILD_DIR]   (needs ombrina and ombrina-scene built, cjpeg)
#        ROUNDS=9 PAUSE=3 bench/threads_vs_one.sh build-rel
#        NICE=-15 …   runs each conversion in a session of its own at that niceness (negative values
#                     need root): on a machine busy with other work, two threads otherwise find no
#                     second core to run on. The kernel weighs sessions against each other, so the
#                     session's niceness is set, not only the process's.
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
bin=$build/bin
rounds=${ROUNDS:-7}
pause=${PAUSE:-3}
niceness=${NICE:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/ombrina-scene" fisheye "$work/fisheye.bmp" --size 4000x4000 --supersample 1 >/dev/null
cjpeg -quality 90 -outfile "$work/fisheye.jpg" "$work/fisheye.bmp"
rm "$work/fisheye.bmp"

# One run: "wall cpu" in milliseconds.
run() {
    local threads=$1 t
    t=$( { TIMEFORMAT='%R %U %S'; time setsid --wait sh -c \
           'echo "$0" >/proc/self/autogroup 2>/dev/null; exec nice -n "$0" "$@"' "$niceness" \
           "$bin/ombrina" convert "$work/fisheye.jpg" -o "$work/out$threads.jpg" --lens fisheye-180 \
           --threads "$threads" >/dev/null; } 2>&1 | tail -1)
    awk '{ printf "%.1f %.1f\n", $1 * 1000, ($2 + $3) * 1000 }' <<<"$t"
}

results=$work/results
: >"$results"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq "$rounds"); do
    if (( round % 2 )); then order="1 2"; else order="2 1"; fi
    for threads in $order; do
        sleep "$pause"
        echo "$round $threads $(run "$threads")" >>"$results"
    done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
same=$(cmp -s "$work/out1.jpg" "$work/out2.jpg" && echo "yes" || echo "NO")

/usr/bin/python3 - "$results" "$rounds" "$pause" "$same" "$load_before" "$load_after" "$niceness" <<'EOF'
import statistics, sys
path, rounds, pause, same, before, after, niceness = sys.argv[1:]
runs = {}
for line in open(path):
    r, t, wall, cpu = line.split()
    runs[(int(r), int(t))] = (float(wall), float(cpu))
rs = sorted({r for r, _ in runs})
def column(t, i): return [runs[(r, t)][i] for r in rs]
def ratios(i): return [runs[(r, 2)][i] / runs[(r, 1)][i] for r in rs]
print(f"photograph      : 4000x4000 fisheye JPEG (quality 90), fisheye-180, panorama JPEG quality 90")
print(f"runs            : {rounds} rounds, 1 and 2 threads interleaved, {pause} s pause before each, niceness {niceness}")
print(f"load average    : {before} before, {after} after (on {__import__('os').cpu_count()} cores)")
for t in (1, 2):
    print(f"{t} thread{'s' if t > 1 else ' '}       : wall median {statistics.median(column(t, 0)):7.1f} ms "
          f"(min {min(column(t, 0)):.1f}, max {max(column(t, 0)):.1f}), "
          f"CPU median {statistics.median(column(t, 1)):7.1f} ms")
for name, i in (("wall", 0), ("CPU", 1)):
    q = ratios(i)
    print(f"2/1 {name:4} ratio  : median {statistics.median(q):.3f} (lowest {min(q):.3f}, highest {max(q):.3f}, "
          f"per round: {' '.join(f'{x:.2f}' for x in q)})")
print(f"same output file: {same}")
EOF
