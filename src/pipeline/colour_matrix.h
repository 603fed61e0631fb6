// 3 x 3 matrix helpers for building the colour tables, in double precision.
// Products and sums are evaluated left to right as the formulas read
// (a0 b0 + a1 b1 + a2 b2), so that results are reproducible bit for bit.
#pragma once

namespace lumidesk {

// m (row-major 3 x 3) times the column vector v.
inline void MatVec3(const double m[9], const double v[3], double out[3]) {
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// a times b.
inline void MatMul3(const double a[9], const double b[9], double out[9]) {
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    for (int k = 0; k < 9; ++k) out[k] = r[k];
}

// Inverse by cofactors and determinant. Returns false (out untouched) for a
// singular matrix.
inline bool MatInverse3(const double m[9], double out[9]) {
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[3] * m[8] - m[5] * m[6];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 - m[1] * c01 + m[2] * c02;
    if (det == 0.0) return false;
    double r[9];
    r[0] = c00 / det;
    r[1] = -(m[1] * m[8] - m[2] * m[7]) / det;
    r[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    r[3] = -c01 / det;
    r[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    r[5] = -(m[0] * m[5] - m[2] * m[3]) / det;
    r[6] = c02 / det;
    r[7] = -(m[0] * m[7] - m[1] * m[6]) / det;
    r[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    for (int k = 0; k < 9; ++k) out[k] = r[k];
    return true;
}

// "round" of the colour pass: integer part of (value + 0.5), truncated
// toward zero, also for negative values.
inline long long RoundHalfUpTrunc(double v) { return static_cast<long long>(v + 0.5); }

}  // namespace lumidesk
