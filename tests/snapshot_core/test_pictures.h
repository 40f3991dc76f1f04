// Small pictures and panoramas for the snapshot tests.
#pragma once

#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "record/panorama.h"

#include <cstdint>

namespace snapshot_test {

struct Bgr {
    std::uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

// A picture whose left half (columns below `split`) is `left` and the rest `right`.
inline Ref<Bitmap24> TwoColourPicture(int width, int height, int split, Bgr left, Bgr right) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(width, height)) return {};
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = picture->GetRows()[row];
        for (int x = 0; x < width; ++x) {
            const Bgr c = x < split ? left : right;
            p[3 * x] = c.b;
            p[3 * x + 1] = c.g;
            p[3 * x + 2] = c.r;
        }
    }
    return picture;
}

// The pixel in column x of the row `rowFromTop` lines below the top.
inline Bgr PixelAt(const Bitmap24& picture, int x, int rowFromTop) {
    const std::uint8_t* p = picture.GetRows()[picture.Height() - 1 - rowFromTop] + 3 * x;
    return {p[0], p[1], p[2]};
}

// A full-turn panorama of one colour.
inline Ref<Panorama> PlainPanorama(int width, int height, Bgr colour) {
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama(width, height));
    if (!panorama) return {};
    Ref<Bitmap24> picture = TwoColourPicture(width, height, width, colour, colour);
    panorama->SetPicture(picture.get());
    return panorama;
}

}  // namespace snapshot_test
