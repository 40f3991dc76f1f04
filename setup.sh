#!/usr/bin/env bash
# Installs what Ombrina needs on Debian 12 and builds it into ./build.
#   ./setup.sh              install packages (when root or with sudo) and build
#   SKIP_APT=1 ./setup.sh   build only
#   BUILD_DIR=dir CMAKE_ARGS="..." ./setup.sh   another build folder or extra CMake options
#   BUILD_TARGETS="a b" ./setup.sh                build only these targets
#   WITH_BENCH=1 ./setup.sh also installs BENCH_PACKAGES, which only the side-by-side scripts in
#                           bench/ use (OpenCV for bench/opencv_remap.py); builds and tests need none
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git
  libjpeg62-turbo-dev libjpeg-turbo-progs libxml2-dev libxml2-utils libpng-dev libexiv2-dev
  qt6-base-dev qt6-base-dev-tools libxkbcommon-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk locales
  ffmpeg xvfb xauth imagemagick
  clang libclang-rt-14-dev
)
BENCH_PACKAGES=(
  python3-opencv python3-numpy
)
if [ "${WITH_BENCH:-0}" = 1 ]; then
  PACKAGES+=("${BENCH_PACKAGES[@]}")
fi

if [ "${SKIP_APT:-0}" != 1 ]; then
  missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

BUILD_DIR=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja ${CMAKE_ARGS:-}
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" --parallel "$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
