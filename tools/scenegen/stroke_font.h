// A tiny stroke font for the compass letters drawn into the scene: each glyph is a few line
// segments in a unit box (x to the right, y up).
#pragma once

struct StrokeSegment {
    float x0, y0, x1, y1;
};

struct StrokeGlyph {
    const StrokeSegment* segments = nullptr;
    int count = 0;
};

// The glyph of an upper-case letter; an empty glyph for letters the font lacks.
StrokeGlyph GlyphFor(char letter);

// Distance from (x, y) to the nearest stroke of `glyph`, in box units; a large value for an empty one.
double DistanceToGlyph(const StrokeGlyph& glyph, double x, double y);
