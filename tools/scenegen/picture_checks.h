// Measurements on pictures for round-trip checks: PSNR over a mask, where a colour lies, where the
// ground meets the hills; and a plain BMP writer for handing pictures to other tools.
#pragma once

#include "picture/bitmap.h"
#include "scene.h"

#include <string>
#include <vector>

// PSNR in dB over the pixels where `mask` is set (all when it is null); +inf for equal pictures,
// NaN when the sizes differ or nothing is compared.
double Psnr(const Bitmap24& a, const Bitmap24& b, const std::vector<bool>* mask = nullptr);

struct Centroid {
    double column = 0;  // memory coordinates
    double row = 0;
    long count = 0;
};
// The centre of the pixels within `tolerance` (largest channel difference) of `colour`, each weighted
// by 1 − difference / tolerance, searched in
// the columns expectedColumn ± halfWindow (wrapping round the picture's width) and memory rows
// [rowBegin, rowEnd). The column may lie outside [0, width) when the window wraps.
Centroid FindColour(const Bitmap24& picture, SceneColour colour, int tolerance, double expectedColumn,
                    int halfWindow, int rowBegin, int rowEnd);

// The fractional memory row, searched in [rowBegin, rowEnd), where the mean luminance of `columns`
// crosses halfway between the far-ground and hill colours of the scene going up from the ground;
// NaN when it does not cross.
double FindHorizonRow(const Bitmap24& picture, const std::vector<int>& columns, int rowBegin, int rowEnd);

// Writes a 24-bit bottom-up BMP file; false on any failure.
bool WriteBmpFile(const Bitmap24& picture, const std::string& path);
