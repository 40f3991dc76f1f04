/*
 * Checks LensCurve against expectations worked out separately: the default knots, a straight
 * curve, a dense natural-spline reference, inversion round trips and the rejection of unusable
 * points. DenseSpline solves each spline again from scratch on a full matrix, so agreement to
 * 1e-12 tests the curve's coefficients without repeating its method. Knots() supplies the default
 * knot array that most tests build on, and every failure message names the case or argument that
 * broke.
 */
#include "lens/lens_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// An independent natural cubic spline: second derivatives from the full n × n system (end rows
// M_0 = M_{n-1} = 0) solved by Gaussian elimination with partial pivoting on a dense matrix, then
// the textbook form in terms of the second derivatives.
class DenseSpline {
public:
    // Rows 1..n-2 hold the continuity equations h0/6·M[i-1] + (h0+h1)/3·M[i] + h1/6·M[i+1] = slope
    // difference; rows 0 and n-1 have a single 1 on the diagonal and a zero right-hand side, which
    // pins both end second derivatives at zero. Sizes outside 2..64 or mismatched lengths return
    // before solving.
    DenseSpline(const std::vector<double>& x, const std::vector<double>& y) : x_(x), y_(y) {
        const std::size_t n = x_.size();
        if (n < 2 || n > 64 || y_.size() != n) return;
        const std::size_t w = n + 1;  // row width: n coefficients and the right-hand side
        std::vector<double> a(n * w, 0.0);
        a[0] = 1;
        a[(n - 1) * w + n - 1] = 1;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double h0 = x_[i] - x_[i - 1], h1 = x_[i + 1] - x_[i];
            a[i * w + i - 1] = h0 / 6;
            a[i * w + i] = (h0 + h1) / 3;
            a[i * w + i + 1] = h1 / 6;
            // The right-hand side is the change in secant slope at knot i; for y = x both slopes
            // are equal, every right-hand side is 0, so all M are 0 and the spline is the straight
            // line.
            a[i * w + n] = (y_[i + 1] - y_[i]) / h1 - (y_[i] - y_[i - 1]) / h0;
        }
        // Gauss-Jordan elimination: each pivot column is cleared from every other row, above as
        // well as below, so the matrix ends diagonal and each M is just its right-hand side over
        // its diagonal entry.
        for (std::size_t col = 0; col < n; ++col) {
            std::size_t pivot = col;
            for (std::size_t r = col + 1; r < n; ++r)
                if (std::fabs(a[r * w + col]) > std::fabs(a[pivot * w + col])) pivot = r;
            for (std::size_t k = 0; k < w; ++k) std::swap(a[col * w + k], a[pivot * w + k]);
            for (std::size_t r = 0; r < n; ++r) {
                if (r == col) continue;
                const double f = a[r * w + col] / a[col * w + col];
                for (std::size_t k = col; k < w; ++k) a[r * w + k] -= f * a[col * w + k];
            }
        }
        m_.assign(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) m_[i] = a[i * w + n] / a[i * w + i];
    }

    // The search clamps j to the first and last segments, so points outside the knots use the end
    // cubics. With knots {0, 0.5, 2} and t = 1, j moves to 1 and stops because 1 + 2 is not below
    // 3; t = 3 also lands in segment 1, t = -1 stays in segment 0.
    double operator()(double t) const {
        std::size_t j = 0;
        while (j + 2 < x_.size() && t >= x_[j + 1]) ++j;  // linear search, end segments extended
        const double h = x_[j + 1] - x_[j];
        const double a = x_[j + 1] - t, b = t - x_[j];
        return m_[j] * a * a * a / (6 * h) + m_[j + 1] * b * b * b / (6 * h) + (y_[j] / h - m_[j] * h / 6) * a +
               (y_[j + 1] / h - m_[j + 1] * h / 6) * b;
    }

private:
    std::vector<double> x_, y_, m_;
};

std::vector<double> Knots() {
    std::vector<double> knots(kCurvePoints);
    DefaultCurveKnots(knots.data());
    return knots;
}

// Exact equality means each knot must be the product i * 0.1 bit for bit, so the knot for i = 3 is
// 3 * 0.1 rather than the literal 0.3.
TEST(LensCurve, DefaultKnotsAreTenthsComputedAsProducts) {
    const std::vector<double> knots = Knots();
    for (int i = 0; i < kCurvePoints; ++i) EXPECT_EQ(knots[i], i * 0.1) << i;
}

TEST(LensCurve, StraightThroughTheDefaultKnotsIncludingExtrapolation) {
    const std::vector<double> knots = Knots();
    LensCurve curve;
    ASSERT_TRUE(curve.Build(knots.data(), knots.data(), kCurvePoints));
    EXPECT_TRUE(curve.IsBuilt());
    EXPECT_EQ(curve.KnotCount(), kCurvePoints);
    // A straight line has zero second derivatives, so even the extrapolated range -1..2 must stay
    // on y = t.
    for (double t = -1.0; t <= 2.0; t += 0.0123) EXPECT_NEAR(curve.Evaluate(t), t, 1e-12) << t;
    for (int i = 0; i < kCurvePoints; ++i) EXPECT_NEAR(curve.Evaluate(knots[i]), knots[i], 1e-15) << i;
}

TEST(LensCurve, MatchesAnIndependentNaturalSpline) {
    struct Case { const char* label; std::vector<double> x, y; };
    const std::vector<double> knots = Knots();
    std::vector<double> bent, wavy;
    for (double k : knots) {
        bent.push_back(std::sin(k * 1.4) / std::sin(1.4));  // a lens curve bending like a real one
        wavy.push_back(k * k * k - 0.7 * k + 0.25 * std::cos(9 * k));
    }
    // The uneven case has knots below 0 and above 1; two points give a single linear segment and
    // three points a single interior equation.
    const Case cases[] = {
        {"bent", knots, bent},
        {"wavy", knots, wavy},
        {"uneven knots", {-1.0, -0.2, 0.1, 0.15, 0.9, 2.5}, {3.0, -1.0, 0.5, 0.7, -2.0, 1.0}},
        {"two points", {0.0, 2.0}, {1.0, 5.0}},
        {"three points", {0.0, 0.5, 2.0}, {1.0, 0.0, 3.0}},
    };
    for (const Case& c : cases) {
        LensCurve curve;
        ASSERT_TRUE(curve.Build(c.x.data(), c.y.data(), static_cast<int>(c.x.size()))) << c.label;
        const DenseSpline reference(c.x, c.y);
        const double first = c.x.front(), last = c.x.back(), span = last - first;
        // Samples run 20% of the span past each end, checking the extended end cubics as well as
        // the interior.
        for (double t = first - 0.2 * span; t <= last + 0.2 * span; t += span / 997)
            EXPECT_NEAR(curve.Evaluate(t), reference(t), 1e-12) << c.label << " at " << t;
        for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(curve.Evaluate(c.x[i]), c.y[i], 1e-13) << c.label;
    }
}

TEST(LensCurve, InversionRecoversTheArgumentOnIncreasingCurves) {
    const std::vector<double> knots = Knots();
    std::vector<double> bent, steep;
    for (double k : knots) {
        bent.push_back(std::sin(k * 1.4) / std::sin(1.4));
        steep.push_back(std::pow(k, 1.7) + 0.1 * k);
    }
    const std::vector<double>* curves[] = {&knots, &bent, &steep};
    for (const std::vector<double>* values : curves) {
        LensCurve curve;
        ASSERT_TRUE(curve.Build(knots.data(), values->data(), kCurvePoints));
        // Each sampled t goes through Evaluate and back through Invert and must come back within
        // 1e-11.
        for (double t = 0.0; t <= 1.0; t += 0.01713) {
            const double y = curve.Evaluate(t);
            EXPECT_NEAR(curve.Invert(y), t, 1e-11) << t;
        }
    }
    LensCurve straight;
    ASSERT_TRUE(straight.Build(knots.data(), knots.data(), kCurvePoints));
    EXPECT_NEAR(straight.Invert(0.25), 0.25, 1e-11);
    // The answer is the largest decimal step at or below y, never above it.
    const double t = straight.Invert(0.123456789012345);
    // Together these bound the answer: the value at t is not above y, yet a step of 1e-11 further
    // already passes it, so the result rounds down to that precision.
    EXPECT_LE(straight.Evaluate(t), 0.123456789012345);
    EXPECT_GT(straight.Evaluate(t + 1e-11), 0.123456789012345);
}

TEST(LensCurve, InversionOutsideTheCurveStopsAtItsBounds) {
    const std::vector<double> knots = Knots();
    LensCurve curve;
    ASSERT_TRUE(curve.Build(knots.data(), knots.data(), kCurvePoints));
    // Below the first value nothing is taken; far above, eleven steps of 0.1 are all taken and the
    // search ends at once.
    EXPECT_EQ(curve.Invert(-5.0), 0.0);
    EXPECT_NEAR(curve.Invert(100.0), 1.1, 1e-15);
    // Every comparison with NaN is false, so NaN ends like the below-range case at 0.
    EXPECT_EQ(curve.Invert(std::nan("")), 0.0);
}

TEST(LensCurve, UnusablePointsBuildNoCurve) {
    const std::vector<double> knots = Knots();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* label; std::vector<double> x, y; };
    std::vector<double> withNan = knots, withInf = knots, huge = knots, nanKnots = knots, flat = knots;
    withNan[4] = nan;
    withInf[10] = -inf;
    // Each value is finite, but neighbouring differences are 1.7e308 - (-1.7e308) = 3.4e308,
    // beyond the largest double, so the slopes overflow to infinity and the build has to reject
    // them.
    for (std::size_t i = 0; i < huge.size(); ++i) huge[i] = i % 2 ? 1.7e308 : -1.7e308;
    nanKnots[3] = nan;
    // Knot 5 equals knot 4, a segment of zero width.
    flat[5] = flat[4];
    const Case cases[] = {
        {"one point", {0.0}, {0.0}},
        {"NaN value", knots, withNan},
        {"infinite value", knots, withInf},
        {"overflowing coefficients", knots, huge},
        {"NaN knot", nanKnots, knots},
        {"repeated knot", flat, knots},
        {"decreasing knots", {0.0, 1.0, 0.5}, {0.0, 1.0, 2.0}},
    };
    for (const Case& c : cases) {
        LensCurve curve;
        // Starting from a working curve shows that the failed build clears it instead of leaving
        // it in place.
        ASSERT_TRUE(curve.Build(knots.data(), knots.data(), kCurvePoints));
        EXPECT_FALSE(curve.Build(c.x.data(), c.y.data(), static_cast<int>(c.x.size()))) << c.label;
        // The old curve is gone too: nothing is evaluated from a failed build.
        EXPECT_FALSE(curve.IsBuilt()) << c.label;
        EXPECT_EQ(curve.Evaluate(0.5), 0.0) << c.label;
        EXPECT_EQ(curve.Invert(0.5), 0.0) << c.label;
    }
    LensCurve curve;
    // Null knot or value arrays are rejected as well.
    EXPECT_FALSE(curve.Build(nullptr, knots.data(), kCurvePoints));
    EXPECT_FALSE(curve.Build(knots.data(), nullptr, kCurvePoints));
}

}  // namespace
