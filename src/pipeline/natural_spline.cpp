#include "pipeline/natural_spline.h"

#include <cmath>

namespace lumidesk {

int64_t RoundHalfUpTrunc(double value) {
    return static_cast<int64_t>(std::trunc(value + 0.5));
}

bool NaturalSpline::Build(const double* xs, const double* ys, int n) {
    n_ = 0;
    if (xs == nullptr || ys == nullptr || n < 2 || n > kMaxKnots) return false;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && !(xs[i] > xs[i - 1])) return false;
        x_[i] = xs[i];
        y_[i] = ys[i];
        c_[i] = 0.0;
    }
    n_ = n;
    if (n < 3) return true;

    // Tridiagonal system for c(i) (one sixth of the second derivative) at the
    // inner knots, c(0) = c(n-1) = 0:
    //   h(i-1) c(i-1) + 2 (h(i-1) + h(i)) c(i) + h(i) c(i+1)
    //     = (y(i+1) - y(i)) / h(i) - (y(i) - y(i-1)) / h(i-1)
    // solved by forward elimination and back substitution.
    double diag[kMaxKnots] = {};
    double rhs[kMaxKnots] = {};
    for (int i = 1; i < n - 1; ++i) {
        const double h0 = x_[i] - x_[i - 1];
        const double h1 = x_[i + 1] - x_[i];
        diag[i] = 2.0 * (h0 + h1);
        rhs[i] = (y_[i + 1] - y_[i]) / h1 - (y_[i] - y_[i - 1]) / h0;
    }
    for (int i = 2; i < n - 1; ++i) {
        const double sub = x_[i] - x_[i - 1];  // h(i-1): below-diagonal term of row i
        const double m = sub / diag[i - 1];    // above-diagonal of row i-1 is h(i-1) too
        diag[i] -= m * sub;
        rhs[i] -= m * rhs[i - 1];
    }
    c_[n - 2] = rhs[n - 2] / diag[n - 2];
    for (int i = n - 3; i >= 1; --i) {
        const double sup = x_[i + 1] - x_[i];
        c_[i] = (rhs[i] - sup * c_[i + 1]) / diag[i];
    }
    return true;
}

double NaturalSpline::Inside(double v) const {
    // First knot whose x is not below v; binary search.
    int lo = 0;
    int hi = n_ - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (x_[mid] < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int i = lo == 0 ? 0 : lo - 1;
    const double h = x_[i + 1] - x_[i];
    const double a = v - x_[i];
    return y_[i] + a * ((y_[i + 1] - y_[i]) / h - h * (2.0 * c_[i] + c_[i + 1]) +
                        a * (a * (c_[i + 1] - c_[i]) / h + 3.0 * c_[i]));
}

int64_t NaturalSpline::EvalExtended(int64_t v) const {
    const double vd = static_cast<double>(v);
    if (vd < x_[0] || vd > x_[n_ - 1]) {
        const int i = vd < x_[0] ? 0 : n_ - 2;
        const int64_t x0 = static_cast<int64_t>(x_[i]);
        const int64_t x1 = static_cast<int64_t>(x_[i + 1]);
        const int64_t y0 = static_cast<int64_t>(y_[i]);
        const int64_t y1 = static_cast<int64_t>(y_[i + 1]);
        // The chord of the first (or last) segment, anchored at its first knot.
        return y0 + ((v - x0) * (y1 - y0)) / (x1 - x0);
    }
    return RoundHalfUpTrunc(Inside(vd));
}

}  // namespace lumidesk
