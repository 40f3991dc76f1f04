#!/usr/bin/env bash
# The main job on the shipped samples: every sample photograph converted with its own lens into a
# panorama in ./out, then the record of one of them printed.
set -euo pipefail
cd "$(dirname "$0")"
BIN=${BUILD_DIR:-build}/bin
SAMPLES="$BIN/サンプル素材/サンプル画像"
mkdir -p out
"$BIN/ombrina" lenses
echo
"$BIN/ombrina" convert "$SAMPLES/全方位ミラーレンズ.jpg" --lens 全方位 -o out/round-360-panorama.jpg
"$BIN/ombrina" convert "$SAMPLES/魚眼レンズ180度.jpg" --lens 広角魚眼 -o out/fisheye-180-panorama.jpg
"$BIN/ombrina" convert "$SAMPLES/魚眼レンズ190度.jpg" --lens 魚眼レンズ --filter 9 -o out/fisheye-190-panorama.jpg
"$BIN/ombrina" convert "$SAMPLES/変換済みパノラマ.jpg" --lens 魚眼パノラマ -o out/already-panorama.jpg
echo
"$BIN/ombrina" info out/round-360-panorama.jpg
echo
echo "Look around in them:  $BIN/ombrina-viewer out/round-360-panorama.jpg"
echo "Or draw a view:       $BIN/ombrina view out/round-360-panorama.jpg --azimuth 90 -o east.jpg"
