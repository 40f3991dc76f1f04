#!/usr/bin/env bash
# A whole conversion the way a user runs one: a fresh process, started after a pause so that its
# memory is cold, turning a 4000 × 4000 fisheye JPEG (180°, quality 90) into a 4000 × 4000
# equirectangular JPEG on one thread. Ours against ffmpeg's v360 filter and Hugin's nona on the
# same photograph, and optionally against another build of ours (OMBRINA_BEFORE=path/to/ombrina).
# The runs are interleaved round by round; each tool's CPU time (user + system) and wall time are
# reported as median and range, and the ratios to ours as the median of the per-round ratios with
# their range.
#
# usage: bench/convert_cold_vs_peers.sh [BUILD_DIR]
#   ROUNDS=5 PAUSE=3 SIZE=4000 OMBRINA_BEFORE=… (needs ombrina, ombrina-scene; ffmpeg, nona, cjpeg)
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
bin=$(cd "$build/bin" && pwd)
rounds=${ROUNDS:-5}
pause=${PAUSE:-3}
size=${SIZE:-4000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$bin/ombrina-scene" fisheye photo.bmp --size "${size}x${size}" --supersample 1 --radius 1.0 >/dev/null
cjpeg -quality 90 photo.bmp >photo.jpg
rm photo.bmp
# Hugin's project: a circular fisheye of 180° across the width, remapped bilinearly (i5) into an
# equirectangular picture of the same size and angles.
cat >project.pto <<EOF
p f2 w$size h$size v180 n"JPEG q90"
m g1 i5
i w$size h$size f3 v180 r0 p0 y0 a0 b0 c0 d0 e0 n"photo.jpg"
EOF

declare -A command
command[ombrina]="$bin/ombrina convert photo.jpg -o ours.jpg --lens fisheye-180 --threads 1"
names=(ombrina)
if [[ -n ${OMBRINA_BEFORE:-} ]]; then
    command[before]="$OMBRINA_BEFORE convert photo.jpg -o before.jpg --lens fisheye-180 --threads 1"
    names+=(before)
fi
if command -v ffmpeg >/dev/null; then
    command[ffmpeg]="ffmpeg -v error -nostdin -threads 1 -filter_threads 1 -i photo.jpg -vf \
v360=input=fisheye:output=equirect:ih_fov=180:iv_fov=180:h_fov=180:v_fov=180:interp=linear:w=$size:h=$size \
-q:v 2 -frames:v 1 -update 1 -y ffmpeg.jpg"
    names+=(ffmpeg)
fi
if command -v nona >/dev/null; then
    command[nona]="env OMP_NUM_THREADS=1 nona -o nona project.pto"
    names+=(nona)
fi

# One timed run: "cpu_ms wall_ms".
run() {
    sleep "$pause"
    # shellcheck disable=SC2086
    if ! /usr/bin/time -o "$1.time" -f '%U %S %e' ${command[$1]} >/dev/null 2>"$1.err"; then
        echo "$1 failed: ${command[$1]}" >&2
        cat "$1.err" >&2
        exit 1
    fi
    awk '{ printf "%.1f %.1f\n", ($1 + $2) * 1000, $3 * 1000 }' "$1.time"
}

for r in $(seq "$rounds"); do
    for n in "${names[@]}"; do
        read -r cpu wall < <(run "$n")
        echo "$r $n $cpu $wall" >>times
    done
done

printf 'photograph: %sx%s fisheye 180°, JPEG q90 -> %sx%s equirectangular JPEG, 1 thread, cold start after %ss, %s rounds\n' \
    "$size" "$size" "$size" "$size" "$pause" "$rounds"
awk -v names="${names[*]}" '
function median(list, n,    i, j, t, a) {
    for (i = 1; i <= n; ++i) a[i] = list[i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function lo(list, n,    i, m) { m = list[1]; for (i = 2; i <= n; ++i) if (list[i] < m) m = list[i]; return m }
function hi(list, n,    i, m) { m = list[1]; for (i = 2; i <= n; ++i) if (list[i] > m) m = list[i]; return m }
{ cpu[$2, $1] = $3; wall[$2, $1] = $4; if ($1 > rounds) rounds = $1 }
END {
    k = split(names, name, " ")
    printf "%-8s %22s %22s %24s %24s\n", "tool", "CPU ms median [range]", "wall ms median [range]", "CPU ratio to ours", "wall ratio to ours"
    for (i = 1; i <= k; ++i) {
        n = name[i]
        for (r = 1; r <= rounds; ++r) { c[r] = cpu[n, r]; w[r] = wall[n, r]; rc[r] = cpu[n, r] / cpu["ombrina", r]; rw[r] = wall[n, r] / wall["ombrina", r] }
        printf "%-8s %8.0f [%5.0f-%5.0f] %8.0f [%5.0f-%5.0f] %8.2fx [%5.2f-%5.2f] %8.2fx [%5.2f-%5.2f]\n", n,
            median(c, rounds), lo(c, rounds), hi(c, rounds), median(w, rounds), lo(w, rounds), hi(w, rounds),
            median(rc, rounds), lo(rc, rounds), hi(rc, rounds), median(rw, rounds), lo(rw, rounds), hi(rw, rounds)
    }
}' times
