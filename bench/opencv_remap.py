#!/usr/bin/python3
"""cv2.remap with a ready float map, on one thread: the figure Ombrina's conversion kernels are held to.

Usage: /usr/bin/python3 bench/opencv_remap.py [--geometry fisheye|ring] [--repeats R] N [N ...]

For each side N it builds, outside the timing, the float32 maps of the same geometry the kernel
benchmarks convert, then times cv2.remap(INTER_LINEAR, BORDER_CONSTANT) and prints one line per
size: "<geometry> <N> <ns per output pixel>": CPU time of this process, which a busy machine
disturbs less than wall time, the median of R runs.

  fisheye: an N x N photo whose 180-degree equidistant circle fills it (centre N/2, radius N/2),
           into an N x N panorama; column x and row y look at azimuth (x - N/2) * pi/N and
           elevation (N/2 - y) * pi/N.
  ring:    an N x N photo with a ring lens centred on it (outer radius N/2 - 20, inner 0.3 of it),
           into the natural ring panorama: width ((N/2 * 2 pi) + 15 & ~15) / 2, height
           (0.7 * outer + 15) & ~15; column c looks at photo angle 2 pi c / width, and the rows walk
           the radius linearly from the outer edge to the inner one.
"""
import argparse
import math
import statistics
import sys
import time

import cv2
import numpy as np


def fisheye_maps(n):
    half = n // 2
    step = math.pi / n
    azimuth = (np.arange(n, dtype=np.float64) - half) * step
    elevation = (half - np.arange(n, dtype=np.float64)) * step
    ce = np.cos(elevation)[:, None]
    se = np.sin(elevation)[:, None]
    a = ce * np.sin(azimuth)[None, :]
    rho = np.sqrt(se * se + a * a)
    with np.errstate(invalid="ignore", divide="ignore"):
        ux = np.where(rho != 0, a / rho, 0.0)
        uy = np.where(rho != 0, se / rho, np.sign(se))
    theta = np.arccos(np.clip(ce * np.cos(azimuth)[None, :], -1.0, 1.0))
    radius = half * theta / (math.pi / 2)
    map_x = (half - radius * ux).astype(np.float32)
    map_y = (half - radius * uy).astype(np.float32)
    return map_x, map_y


def ring_maps(n):
    outer = n // 2 - 20
    inner = int(outer * 0.3)
    h2 = n // 2
    width = ((int(h2 * 2 * math.pi) + 15) & ~15) // 2
    height = (int(h2 * 0.7) + 15) & ~15
    angle = np.arange(width, dtype=np.float64) * (2 * math.pi / width)
    radius = outer - (outer - inner) * np.arange(height, dtype=np.float64) / height
    map_x = (h2 + radius[:, None] * np.cos(angle)[None, :]).astype(np.float32)
    map_y = (h2 + radius[:, None] * np.sin(angle)[None, :]).astype(np.float32)
    return map_x, map_y


def photo(n):
    y, x = np.mgrid[0:n, 0:n]
    picture = np.empty((n, n, 3), dtype=np.uint8)
    picture[..., 0] = (x * 7 + y) & 255
    picture[..., 1] = (128 + 100 * np.sin(x * 0.01) * np.cos(y * 0.013)).astype(np.uint8)
    picture[..., 2] = (x ^ y) & 255
    return picture


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--geometry", choices=("fisheye", "ring"), default="fisheye")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("sides", type=int, nargs="+")
    args = parser.parse_args()
    cv2.setNumThreads(1)
    for n in args.sides:
        source = photo(n)
        map_x, map_y = fisheye_maps(n) if args.geometry == "fisheye" else ring_maps(n)
        out = np.empty(map_x.shape + (3,), dtype=np.uint8)
        # One untimed run first: the output's pages are touched once, as in the kernel benchmark.
        cv2.remap(source, map_x, map_y, cv2.INTER_LINEAR, dst=out, borderMode=cv2.BORDER_CONSTANT)
        times = []
        for _ in range(max(1, args.repeats)):
            start = time.process_time()
            cv2.remap(source, map_x, map_y, cv2.INTER_LINEAR, dst=out, borderMode=cv2.BORDER_CONSTANT)
            times.append(time.process_time() - start)
        print(f"{args.geometry} {n} {statistics.median(times) * 1e9 / map_x.size:.3f}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
