// The radius curve of a lens: a natural cubic spline through knots, evaluated by segment search
// with extrapolation of the end segments, and inverted in decimal steps.
#pragma once

#include <vector>

class LensCurve {
public:
    // Builds the spline through (knots[i], values[i]); false when fewer than 2 points are given, a
    // knot interval is not positive and finite, a value is not finite, a coefficient overflows or
    // memory runs out (the old coefficients are gone either way).
    bool Build(const double* knots, const double* values, int count);
    bool IsBuilt() const { return !segments_.empty(); }
    int KnotCount() const { return static_cast<int>(knots_.size()); }
    // True when both curves give the same value for every t: the same knots and coefficients, bit
    // for bit (a cached mapping made with one curve may then serve the other).
    bool SameAs(const LensCurve& other) const;

    // The curve's value at t; 0 for a curve that is not built.
    double Evaluate(double t) const;

    // The largest t, found digit by digit from the first knot in steps of 10^-1 down to 10^-11, at
    // which the (increasing) curve does not exceed y.
    double Invert(double y) const;

private:
    bool BuildSegments(const double* knots, const double* values, int count);

    struct Segment {
        double value;   // at the segment's left knot
        double slope;
        double square;
        double cube;
    };
    std::vector<double> knots_;
    std::vector<Segment> segments_;
};

// The eleven knots 0, 0.1, …, 1.0 used by every lens curve.
inline constexpr int kCurvePoints = 11;
void DefaultCurveKnots(double knots[kCurvePoints]);
