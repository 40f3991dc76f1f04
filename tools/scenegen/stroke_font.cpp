/*
 * Holds the segment tables of the four compass letters and measures how far a point lies from a
 * letter's strokes. The scene compares that distance with a stroke half-width.
 */
#include "stroke_font.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr StrokeSegment kN[] = {{0, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 1}};
constexpr StrokeSegment kE[] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {0, 0.5f, 0.8f, 0.5f}, {0, 0, 1, 0}};
constexpr StrokeSegment kS[] = {{1, 0.85f, 0.8f, 1},     {0.8f, 1, 0.2f, 1},   {0.2f, 1, 0, 0.8f},
                                {0, 0.8f, 0, 0.65f},     {0, 0.65f, 0.2f, 0.5f}, {0.2f, 0.5f, 0.8f, 0.5f},
                                {0.8f, 0.5f, 1, 0.35f},  {1, 0.35f, 1, 0.2f},  {1, 0.2f, 0.8f, 0},
                                {0.8f, 0, 0.2f, 0},      {0.2f, 0, 0, 0.15f}};
constexpr StrokeSegment kW[] = {{0, 1, 0.25f, 0}, {0.25f, 0, 0.5f, 0.6f}, {0.5f, 0.6f, 0.75f, 0}, {0.75f, 0, 1, 1}};

// Takes the segment count from the array's own size.
template <int N>
constexpr StrokeGlyph Glyph(const StrokeSegment (&segments)[N]) {
    return {segments, N};
}

double SegmentDistance(const StrokeSegment& s, double x, double y) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double lengthSquared = dx * dx + dy * dy;
    // Projects the point onto the segment and clamps to its ends; a zero-length segment falls back
    // to its start point. For example, (0.5, 2) against {0, 0, 0, 1} clamps t from 2 to 1 and
    // gives hypot(0.5, 1) ≈ 1.118.
    double t = lengthSquared > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

}  // namespace

StrokeGlyph GlyphFor(char letter) {
    switch (letter) {
        case 'N': return Glyph(kN);
        case 'E': return Glyph(kE);
        case 'S': return Glyph(kS);
        case 'W': return Glyph(kW);
        default: return {};
    }
}

double DistanceToGlyph(const StrokeGlyph& glyph, double x, double y) {
    // An empty glyph skips the loop and returns this 1e9.
    double best = 1e9;
    for (int i = 0; i < glyph.count; ++i) best = std::min(best, SegmentDistance(glyph.segments[i], x, y));
    return best;
}
