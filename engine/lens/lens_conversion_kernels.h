// Pixel kernels of the lens conversion. Each works on destination rows, source rows and a range of
// rows, so that a strip driver can share the rows of one picture among threads. Beside each fast
// kernel lies a plain version that follows the written formulas literally; tests compare the two.
#pragma once

#include "lens/lens_conversion.h"
#include "lens/lens_curve.h"
#include "picture/sample_mode.h"

#include <cstdint>

// A 24-bit bottom-up picture seen as a row table: rows[0] is the bottom line.
struct PixelRows {
    std::uint8_t* const* rows = nullptr;
    int width = 0;
    int height = 0;
};

// Round lens. Trigonometry is in 2^18 fixed point (1.0 = 262144); the product with a radius in
// whole pixels is shifted down by 10, leaving 8 fraction bits for the sample position.
inline constexpr int kRoundTrigBits = 18;
inline constexpr int kRoundTrigToPosition = 10;
inline constexpr int kPositionFractionBits = 8;

struct RoundMapping {
    int centerX = 0;
    int centerY = 0;
    double firstAngle = 0;  // photo angle of logical column 0
    double angleStep = 0;   // photo angle added per column
    const int* radius = nullptr;  // one radius per logical row
    int width = 0;   // output size
    int height = 0;
    bool reverse = false;  // logical (c, r) lands at memory (W − 1 − c, H − 1 − r)
};

// Fixed-point sine and cosine per logical column, by rotation from the first column (double
// precision, the same sequence of operations as the plain kernel).
void BuildRoundColumnTables(const RoundMapping& mapping, int* sinTable, int* cosTable);

// Writes memory rows [rowBegin, rowEnd) of `destination` from the column tables.
void ConvertRoundRows(const RoundMapping& mapping, const int* sinTable, const int* cosTable,
                      const PixelRows& photo, const PixelRows& destination, SampleMode mode,
                      int rowBegin, int rowEnd);

// Logical columns [columnBegin, columnEnd) of memory row `row`, exactly as ConvertRoundRows writes
// them: the vector kernel hands over the columns it cannot take.
void ConvertRoundRowColumns(const RoundMapping& mapping, const int* sinTable, const int* cosTable,
                            const PixelRows& photo, const PixelRows& destination, SampleMode mode, int row,
                            int columnBegin, int columnEnd);

// True when the processor has AVX2 (decided once).
bool RoundRowsAvx2Available();

// ConvertRoundRows eight columns at a time with AVX2, pixel for pixel the same. Rows whose
// positions might not fit 32-bit lanes, photos whose rows are not evenly spaced in memory and
// processors without AVX2 go through the scalar kernel.
void ConvertRoundRowsAvx2(const RoundMapping& mapping, const int* sinTable, const int* cosTable,
                          const PixelRows& photo, const PixelRows& destination, SampleMode mode,
                          int rowBegin, int rowEnd);

// The plain version: columns outer, rows inner, one write pointer walking as the formula says.
void ConvertRoundReference(const RoundMapping& mapping, const PixelRows& photo,
                           const PixelRows& destination, SampleMode mode);

// Fisheye lens: one quadrant of trigonometry, four mirrored writes per point.
struct FisheyeMapping {
    double centerX = 0;
    double centerY = 0;
    double radius = 0;       // R, the outer radius in pixels
    double rimAngle = 0;     // θmax
    const LensCurve* curve = nullptr;  // null: the equidistant mapping R·θ/θmax
    int axisColumn = 0;      // C
    int axisRow = 0;         // A
    double azimuthStep = 0;  // dα per column
    double elevationStep = 0;  // dε per row
    int columnCount = 0;     // K: column offsets 0 … K − 1
    int rowCount = 0;        // N: row offsets 0 … N − 1
    const double* cosTable = nullptr;  // cos(k·dα), K entries
    const double* sinTable = nullptr;  // sin(k·dα)
    int width = 0;           // output size
    int height = 0;
};

// Handles the row offsets [offsetBegin, offsetEnd): memory rows A + i and A − i. Different offsets
// never share a memory row, so offset ranges can run in parallel.
void ConvertFisheyeRows(const FisheyeMapping& mapping, const PixelRows& photo,
                        const PixelRows& destination, int offsetBegin, int offsetEnd);

// The same rows four column offsets at a time in AVX2, pixel for pixel what ConvertFisheyeRows
// writes; only where FisheyeAvx2Available() says the processor runs it.
// The equidistant mapping's angle comes from a cut-off series, guarded: points whose fixed-point
// position the series' error could change take the exact angle. The tests cut the series short or
// drop the guard to see that it is needed.
struct FisheyeAngleSeries {
    int terms = 16;
    bool guarded = true;
};
bool FisheyeAvx2Available();
void ConvertFisheyeRowsAvx2(const FisheyeMapping& mapping, const PixelRows& photo,
                            const PixelRows& destination, int offsetBegin, int offsetEnd,
                            const FisheyeAngleSeries& series = {});

// The plain version, all offsets, computing its own trigonometry per point.
void ConvertFisheyeReference(const FisheyeMapping& mapping, const PixelRows& photo,
                             const PixelRows& destination);

// The conversions with a choice of kernel, for the tests that hold the fast kernels to the plain
// ones (the plain kernels run on the caller's thread only). kFast is the quickest the processor
// runs (vector code where it has AVX2); kScalar the portable fast kernel it falls back to. A batch's
// mapping cache, when given, serves the fast kernel.
enum class ConversionKernel { kFast, kScalar, kReference };
[[nodiscard]] ConversionStatus ConvertRoundWithKernel(RoundLensConversion& lens, const Bitmap24* photo,
                                                      Bitmap24* picture, PanoramaView& view, SampleMode mode,
                                                      int threads, ConversionKernel kernel,
                                                      ConversionMapCache* maps = nullptr);
[[nodiscard]] ConversionStatus ConvertFisheyeWithKernel(FisheyeLensConversion& lens, const Bitmap24* photo,
                                                        Bitmap24* picture, PanoramaView& view, int threads,
                                                        ConversionKernel kernel, ConversionMapCache* maps = nullptr);
