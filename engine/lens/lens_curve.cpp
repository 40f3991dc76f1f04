#include "lens/lens_curve.h"

#include <cmath>
#include <string_view>

void DefaultCurveKnots(double knots[kCurvePoints]) {
    for (int i = 0; i < kCurvePoints; ++i) knots[i] = i * 0.1;
}

bool LensCurve::Build(const double* knots, const double* values, int count) {
    knots_.clear();
    segments_.clear();
    if (knots == nullptr || values == nullptr || count < 2) return false;
    try {
        if (BuildSegments(knots, values, count)) return true;
    } catch (...) {  // memory exhausted
    }
    knots_.clear();
    segments_.clear();
    return false;
}

bool LensCurve::BuildSegments(const double* knots, const double* values, int count) {
    const int n = count;
    // A NaN or infinite value would give a curve of NaN that still looks built: not a curve.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(values[i])) return false;
    std::vector<double> h(n - 1), s(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
        h[i] = knots[i + 1] - knots[i];
        // A zero, negative or non-finite interval would divide by zero below: not a curve.
        if (!(h[i] > 0) || !std::isfinite(h[i])) return false;
        s[i] = (values[i + 1] - values[i]) / h[i];
    }
    // σ_i (one sixth of the second derivative) with σ_0 = σ_{n-1} = 0: tridiagonal system
    // h_{i-1}σ_{i-1} + 2(h_{i-1} + h_i)σ_i + h_iσ_{i+1} = s_i − s_{i-1}, i = 1 … n−2.
    std::vector<double> sigma(n, 0.0);
    if (n > 2) {
        const int m = n - 2;
        std::vector<double> diag(m), rhs(m);
        for (int k = 0; k < m; ++k) {
            const int i = k + 1;
            diag[k] = 2 * (h[i - 1] + h[i]);
            rhs[k] = s[i] - s[i - 1];
        }
        for (int k = 1; k < m; ++k) {  // forward elimination; sub- and super-diagonal of row k are h[k]
            const double factor = h[k] / diag[k - 1];
            diag[k] -= factor * h[k];
            rhs[k] -= factor * rhs[k - 1];
        }
        sigma[m] = rhs[m - 1] / diag[m - 1];
        for (int k = m - 2; k >= 0; --k) sigma[k + 1] = (rhs[k] - h[k + 1] * sigma[k + 2]) / diag[k];
    }
    knots_.assign(knots, knots + n);
    segments_.resize(n - 1);
    for (int j = 0; j + 1 < n; ++j) {
        segments_[j].value = values[j];
        segments_[j].slope = s[j] - h[j] * (2 * sigma[j] + sigma[j + 1]);
        segments_[j].square = 3 * sigma[j];
        segments_[j].cube = (sigma[j + 1] - sigma[j]) / h[j];
        // Finite points far apart in size can still overflow a coefficient.
        const Segment& seg = segments_[j];
        if (!std::isfinite(seg.slope) || !std::isfinite(seg.square) || !std::isfinite(seg.cube)) return false;
    }
    return true;
}

bool LensCurve::SameAs(const LensCurve& other) const {
    auto bits = [](const void* data, std::size_t count) { return std::string_view(static_cast<const char*>(data), count); };
    return bits(knots_.data(), knots_.size() * sizeof(double)) ==
               bits(other.knots_.data(), other.knots_.size() * sizeof(double)) &&
           bits(segments_.data(), segments_.size() * sizeof(Segment)) ==
               bits(other.segments_.data(), other.segments_.size() * sizeof(Segment));
}

double LensCurve::Evaluate(double t) const {
    if (segments_.empty()) return 0.0;
    int j = 0;
    int m = static_cast<int>(knots_.size()) - 1;
    while (m > 1) {
        const int k = m / 2;
        if (t >= knots_[j + k]) {
            j += k;
            m -= k;
        } else {
            m = k;
        }
    }
    const Segment& seg = segments_[j];
    const double d = t - knots_[j];
    return seg.value + d * (seg.slope + d * (seg.square + d * seg.cube));
}

double LensCurve::Invert(double y) const {
    if (segments_.empty()) return 0.0;
    const int n = static_cast<int>(knots_.size());
    // The decimal step sizes as the nearest doubles, not as repeated divisions that drift.
    static constexpr double kSteps[] = {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11};
    double t = knots_[0];
    for (const double step : kSteps) {
        int taken = 0;
        while (taken < n && Evaluate(t + step) <= y) {
            t += step;
            ++taken;
        }
        if (taken == n) return t;
    }
    return t;
}
