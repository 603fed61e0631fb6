#include "pipeline/edge_sector.h"

#include <cmath>

namespace lumidesk {
namespace {

// Continued-fraction arc tangent, good on |x| <= 1.
double AtanCf(double x) {
    const double x2 = x * x;
    return x / (1.0 + x2 / (3.0 + 4.0 * x2 / (5.0 + 9.0 * x2 / (7.0 + 16.0 * x2 / 9.0))));
}

}  // namespace

int EdgeSectorReference(int e, int i) {
    if (e == 0) return 4;
    const double x = static_cast<double>(i) / static_cast<double>(e);
    // For |x| > 1 the angle is pi/2 minus the arc tangent of 1/x, whatever
    // the sign of x: that lands in 45..135 degrees, the same direction
    // modulo 180 as the true arc tangent.
    const double rad = std::fabs(x) <= 1.0 ? AtanCf(x) : 1.57079632679 - AtanCf(1.0 / x);
    int theta = static_cast<int>(rad * 57.29577951326093);  // truncates toward zero
    theta %= 180;
    if (theta < 0) theta += 180;
    const int s = static_cast<int>((theta + 11.25) / 22.5);
    return s == 8 ? 0 : s;
}

}  // namespace lumidesk
