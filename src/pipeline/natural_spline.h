// Natural cubic spline through a few knots (second derivative zero at the
// first and last knot), solved in double precision by tridiagonal
// elimination. Shared by the tone-curve tables and the finishing stage's
// channel, contrast, colour-balance and hue-group tables.
#pragma once

#include <cstdint>

namespace lumidesk {

class NaturalSpline {
public:
    static constexpr int kMaxKnots = 10;

    // Knots in strictly increasing x. Returns false for fewer than 2 or more
    // than kMaxKnots knots, or knots not increasing.
    bool Build(const double* xs, const double* ys, int n);

    int KnotCount() const { return n_; }
    double X(int i) const { return x_[i]; }
    double Y(int i) const { return y_[i]; }

    // Value inside [x0, x(n-1)]: the interval is the one ending at the first
    // knot whose x is not below v (the first interval for knot 0). With
    // h = x(i+1) - x(i), a = v - x(i), c(i) = one sixth of the second
    // derivative at knot i, the value is
    //   y(i) + a ((y(i+1) - y(i)) / h - h (2 c(i) + c(i+1)) + a (a (c(i+1) - c(i)) / h + 3 c(i))).
    double Inside(double v) const;

    // Value at integer v rounded as the finishing stage rounds: inside the
    // knots, the integer part of (value + 0.5) truncated toward zero; outside,
    // along the chord of the first or last segment with truncating integer
    // arithmetic: y0 + ((v - x0) (y1 - y0)) / (x1 - x0), in 64 bits.
    // Knots must be integers for this form.
    int64_t EvalExtended(int64_t v) const;

private:
    int n_ = 0;
    double x_[kMaxKnots] = {};
    double y_[kMaxKnots] = {};
    double c_[kMaxKnots] = {};
};

// Truncation toward zero of (value + 0.5), the rounding of table entries.
int64_t RoundHalfUpTrunc(double value);

}  // namespace lumidesk
