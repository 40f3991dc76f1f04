#!/bin/bash
# Installs the build into a temporary prefix and uses it as a user would: from another folder, with a
# clean environment, through the links in bin/.
set -euo pipefail
BUILD=$1
CMAKE=$2
PREFIX=$(mktemp -d)
WORK=$(mktemp -d)
trap 'rm -rf "$PREFIX" "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "install"; }

PRIVATE="$PREFIX/lib/ombrina"
for file in bin/ombrina lib/ombrina/ombrina lib/ombrina/libCorvato.so lib/ombrina/libgdistub.so \
            lib/ombrina/lens.ivl lib/ombrina/LensLock.ini share/man/man1/ombrina.1; do
    [ -e "$PREFIX/$file" ] || fail "$file is not installed"
done
[ -L "$PREFIX/bin/ombrina" ] || fail "bin/ombrina is not a link to the program"
SAMPLE="$PRIVATE/サンプル素材/サンプル画像/魚眼レンズ180度.jpg"
[ -f "$SAMPLE" ] || fail "the sample photographs are not installed"
# The installed programs must not look into the build folder for anything.
if grep -rq --binary-files=text "$BUILD/bin" "$PRIVATE"/*.so "$PRIVATE/ombrina"; then
    readelf -d "$PRIVATE/ombrina" | grep -i -E 'rpath|runpath' >&2 || true
    fail "an installed file still names the build folder"
fi
if [ -e "$PREFIX/bin/oskerra" ]; then
    for file in share/applications/oskerra.desktop share/applications/ombrina-viewer.desktop \
                share/mime/packages/x-ombrina-panorama.xml share/thumbnailers/oskerra.thumbnailer \
                share/icons/hicolor/scalable/apps/oskerra.svg share/icons/hicolor/48x48/apps/ombrina-viewer.png \
                share/man/man1/oskerra.1 lib/ombrina/libSnapShot.so lib/ombrina/libPlayer.so; do
        [ -e "$PREFIX/$file" ] || fail "$file is not installed"
    done
    ldd "$PRIVATE/oskerra" | grep -q 'not found' && fail "oskerra misses a library: $(ldd "$PRIVATE/oskerra" | grep 'not found')"
fi

cd "$WORK"
# By its bare name from PATH, in a clean environment: the libraries come through the program's own
# search path, the lens files from beside the installed program.
env -i HOME="$WORK" PATH="$PREFIX/bin:/usr/bin:/bin" ombrina lenses >lenses.txt 2>&1 || { cat lenses.txt; fail "ombrina lenses"; }
grep -q 'fisheye-180' lenses.txt || { cat lenses.txt; fail "the installed lens files are not listed"; }
env -i HOME="$WORK" PATH="$PREFIX/bin:/usr/bin:/bin" \
    ombrina convert "$SAMPLE" --lens fisheye-180 --max-size 400 -o panorama.jpg >convert.txt 2>&1 ||
    { cat convert.txt; fail "ombrina convert on the installed sample"; }
[ -s panorama.jpg ] || fail "no panorama written"
env -i HOME="$WORK" PATH="$PREFIX/bin:/usr/bin:/bin" ombrina info panorama.jpg >info.txt 2>&1 ||
    { cat info.txt; fail "ombrina info on the panorama"; }
echo "installed into $PREFIX: $(cat convert.txt | head -1)"
