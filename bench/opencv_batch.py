#!/usr/bin/python3
"""The batch a user would write with OpenCV for fisheye photographs of one size under one lens
placement: build the float map once in numpy, then per photograph read it, cv2.remap it bilinearly
and write a JPEG of quality 90. One thread, like `ombrina convert ... --threads 1`.

The map follows the fisheye conversion's geometry for a lens profile whose angles reach `--rim`
from the axis on the image circle (the equidistant mapping r = R·θ/θmax): the panorama is
size × size, columns span the azimuths of the profile's range, rows the elevations.

    opencv_batch.py --center X,Y --radius R [--rim RADIANS] -o DIR PHOTO.jpg ...
    opencv_batch.py ... --check OURS.jpg PHOTO.jpg   (mean difference of the first panorama)
"""
import argparse
import math
import os
import sys
import time

import cv2
import numpy as np


def fisheye_map(photo_width, photo_height, center_x, center_y_from_top, radius, rim, side):
    """Float maps (x, y in OpenCV's top-down coordinates) for a side × side panorama."""
    two_pi = 2 * math.pi
    left, right = rim, two_pi - rim
    above, below = min(rim, math.pi / 2), -min(rim, math.pi / 2)
    hs = right - left
    if left < right:
        hs -= two_pi
    vs = above - below
    width = height = side
    # The axis column and row as the conversion truncates them (rows counted from the bottom).
    axis_column = int(left * width / -hs)
    axis_row = height - int(height * above / vs)
    azimuth_step, elevation_step = hs / width, vs / height
    center_y = photo_height - 1 - center_y_from_top  # rows counted from the bottom

    columns = np.arange(width, dtype=np.float64) - axis_column
    rows = np.arange(height, dtype=np.float64) - axis_row
    alpha = (columns * azimuth_step)[np.newaxis, :]
    elevation = (rows * elevation_step)[:, np.newaxis]
    ce, se = np.cos(elevation), np.sin(elevation)
    a = ce * np.sin(alpha)
    rho = np.sqrt(se * se + a * a)
    safe = np.where(rho == 0, 1.0, rho)
    ux = np.where(rho == 0, 0.0, a / safe)
    uy = np.where(rho == 0, np.sign(se), se / safe)
    theta = np.arccos(np.clip(ce * np.cos(alpha), -1.0, 1.0))
    r = radius * theta / rim
    px = center_x - r * ux
    py = center_y + r * uy
    # Memory row 0 is the panorama's bottom line; OpenCV's row 0 is its top line.
    map_x = np.ascontiguousarray(px[::-1, :], dtype=np.float32)
    map_y = np.ascontiguousarray((photo_height - 1 - py)[::-1, :], dtype=np.float32)
    return map_x, map_y


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("photos", nargs="+")
    parser.add_argument("-o", "--out", required=True, help="folder for the panoramas")
    parser.add_argument("--center", required=True, help="X,Y of the lens circle in pixels from the top left")
    parser.add_argument("--radius", type=float, required=True)
    parser.add_argument("--rim", type=float, default=math.pi / 2, help="angle from the axis on the circle")
    parser.add_argument("--check", help="a panorama of the first photograph made by ombrina: print the mean difference")
    args = parser.parse_args()
    cv2.setNumThreads(1)
    cx, cy = (float(v) for v in args.center.split(","))
    os.makedirs(args.out, exist_ok=True)

    map_x = map_y = None
    map_time = read = remap = write = 0.0
    for i, path in enumerate(args.photos):
        t0 = time.perf_counter()
        photo = cv2.imread(path, cv2.IMREAD_COLOR)
        if photo is None:
            sys.exit("cannot read " + path)
        t1 = time.perf_counter()
        read += t1 - t0
        if map_x is None:
            h, w = photo.shape[:2]
            map_x, map_y = fisheye_map(w, h, cx, cy, args.radius, args.rim, min(w, h))
            t1 = time.perf_counter()
            map_time = t1 - t0 - read
        panorama = cv2.remap(photo, map_x, map_y, cv2.INTER_LINEAR, borderMode=cv2.BORDER_CONSTANT, borderValue=0)
        t2 = time.perf_counter()
        out = os.path.join(args.out, os.path.splitext(os.path.basename(path))[0] + "-panorama.jpg")
        cv2.imwrite(out, panorama, [cv2.IMWRITE_JPEG_QUALITY, 90])
        t3 = time.perf_counter()
        remap, write = remap + t2 - t1, write + t3 - t2
        if i == 0 and args.check:
            ours = cv2.imread(args.check, cv2.IMREAD_COLOR)
            if ours is None or ours.shape != panorama.shape:
                sys.exit("the panorama to compare with is missing or of another size")
            difference = np.abs(ours.astype(np.int16) - panorama.astype(np.int16))
            print("mean difference %.3f, pixels differing by more than 16: %.4f %%" %
                  (difference.mean(), 100.0 * (difference.max(axis=2) > 16).mean()))
            return
    print("map %.3f s, read %.3f s, remap %.3f s, write %.3f s" % (map_time, read, remap, write), file=sys.stderr)


if __name__ == "__main__":
    main()
