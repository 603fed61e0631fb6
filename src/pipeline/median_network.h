// Medians of 3, 5, 9, 11 and 13 values by fixed comparator networks: the
// same comparisons for every input, so no branch depends on the data and the
// compiler turns each exchange into a minimum and a maximum.  The value type
// V may be a plain integer or a GCC vector of integers (each lane its own
// median).  The networks are Batcher's odd-even merge sort of the next power
// of two, the missing inputs taken as +infinity, with every comparator that
// cannot reach the middle output removed.  The 0-1 principle makes them
// exact: a network that finds the median of every sequence of zeros and ones
// finds it for every input (the tests check all of them).
//
// MedianBySorting is the plain form (insertion sort, middle element) kept as
// the reference the networks are tested against.
#pragma once

#include <cstdint>

// The networks are small; inlined they become straight-line minimum and
// maximum instructions of the caller's instruction set.
#if defined(__GNUC__)
#define LUMIDESK_MEDIAN_INLINE __attribute__((always_inline)) inline
#else
#define LUMIDESK_MEDIAN_INLINE inline
#endif

namespace lumidesk {

#if defined(__GNUC__) && !defined(__clang__)
// Four 32-bit lanes; a network given arrays of them takes each lane's median.
using MedianLanes = int32_t __attribute__((vector_size(16)));
#define LUMIDESK_MEDIAN_LANES 1
#endif

namespace median_network_detail {

template <typename V>
LUMIDESK_MEDIAN_INLINE V Min(V a, V b) {
    return a < b ? a : b;
}
template <typename V>
LUMIDESK_MEDIAN_INLINE V Max(V a, V b) {
    return a < b ? b : a;
}
// a, b := min, max
template <typename V>
LUMIDESK_MEDIAN_INLINE void Sort(V& a, V& b) {
    const V lo = Min(a, b);
    b = Max(a, b);
    a = lo;
}

}  // namespace median_network_detail

// Median of n values (n odd, at most 13): the middle of the sorted values.
// Reorders a.
inline int32_t MedianBySorting(int32_t* a, int n) {
    for (int i = 1; i < n; ++i) {
        const int32_t t = a[i];
        int j = i - 1;
        while (j >= 0 && a[j] > t) {
            a[j + 1] = a[j];
            --j;
        }
        a[j + 1] = t;
    }
    return a[n / 2];
}

namespace median_network_detail {

// 3 comparators; the median ends in a[1].
template <typename V>
LUMIDESK_MEDIAN_INLINE V MedianOf3(V* a) {
    Sort(a[0], a[1]);
    a[2] = Max(a[0], a[2]);
    a[1] = Min(a[1], a[2]);
    return a[1];
}

// 8 comparators; the median ends in a[2].
template <typename V>
LUMIDESK_MEDIAN_INLINE V MedianOf5(V* a) {
    Sort(a[0], a[1]);
    Sort(a[2], a[3]);
    Sort(a[0], a[2]);
    a[1] = Min(a[1], a[3]);
    Sort(a[1], a[2]);
    a[4] = Max(a[0], a[4]);
    a[2] = Min(a[2], a[4]);
    a[2] = Max(a[1], a[2]);
    return a[2];
}

// 24 comparators; the median ends in a[4].
template <typename V>
LUMIDESK_MEDIAN_INLINE V MedianOf9(V* a) {
    Sort(a[0], a[1]);
    Sort(a[2], a[3]);
    Sort(a[0], a[2]);
    Sort(a[1], a[3]);
    Sort(a[1], a[2]);
    Sort(a[4], a[5]);
    Sort(a[6], a[7]);
    Sort(a[4], a[6]);
    Sort(a[5], a[7]);
    Sort(a[5], a[6]);
    Sort(a[0], a[4]);
    Sort(a[2], a[6]);
    Sort(a[2], a[4]);
    Sort(a[1], a[5]);
    a[3] = Min(a[3], a[7]);
    Sort(a[3], a[5]);
    a[2] = Max(a[1], a[2]);
    Sort(a[3], a[4]);
    a[5] = Min(a[5], a[6]);
    a[8] = Max(a[0], a[8]);
    a[4] = Min(a[4], a[8]);
    a[4] = Max(a[2], a[4]);
    a[3] = Min(a[3], a[5]);
    a[4] = Max(a[3], a[4]);
    return a[4];
}

// 31 comparators; the median ends in a[5].
template <typename V>
LUMIDESK_MEDIAN_INLINE V MedianOf11(V* a) {
    Sort(a[0], a[1]);
    Sort(a[2], a[3]);
    Sort(a[0], a[2]);
    Sort(a[1], a[3]);
    Sort(a[1], a[2]);
    Sort(a[4], a[5]);
    Sort(a[6], a[7]);
    Sort(a[4], a[6]);
    Sort(a[5], a[7]);
    Sort(a[5], a[6]);
    Sort(a[0], a[4]);
    Sort(a[2], a[6]);
    Sort(a[2], a[4]);
    Sort(a[1], a[5]);
    a[3] = Min(a[3], a[7]);
    Sort(a[3], a[5]);
    Sort(a[1], a[2]);
    Sort(a[3], a[4]);
    Sort(a[5], a[6]);
    Sort(a[8], a[9]);
    Sort(a[8], a[10]);
    Sort(a[9], a[10]);
    a[8] = Max(a[0], a[8]);
    a[8] = Max(a[4], a[8]);
    a[10] = Max(a[2], a[10]);
    a[6] = Min(a[6], a[10]);
    a[6] = Min(a[6], a[8]);
    a[9] = Max(a[1], a[9]);
    a[5] = Min(a[5], a[9]);
    a[5] = Max(a[3], a[5]);
    a[5] = Min(a[5], a[6]);
    return a[5];
}

// 39 comparators; the median ends in a[6].
template <typename V>
LUMIDESK_MEDIAN_INLINE V MedianOf13(V* a) {
    Sort(a[0], a[1]);
    Sort(a[2], a[3]);
    Sort(a[0], a[2]);
    Sort(a[1], a[3]);
    Sort(a[1], a[2]);
    Sort(a[4], a[5]);
    Sort(a[6], a[7]);
    Sort(a[4], a[6]);
    Sort(a[5], a[7]);
    Sort(a[5], a[6]);
    Sort(a[0], a[4]);
    Sort(a[2], a[6]);
    Sort(a[2], a[4]);
    Sort(a[1], a[5]);
    a[3] = Min(a[3], a[7]);
    Sort(a[3], a[5]);
    Sort(a[1], a[2]);
    Sort(a[3], a[4]);
    Sort(a[5], a[6]);
    Sort(a[8], a[9]);
    Sort(a[10], a[11]);
    Sort(a[8], a[10]);
    Sort(a[9], a[11]);
    Sort(a[9], a[10]);
    Sort(a[8], a[12]);
    Sort(a[10], a[12]);
    Sort(a[9], a[10]);
    Sort(a[11], a[12]);
    a[8] = Max(a[0], a[8]);
    a[4] = Min(a[4], a[12]);
    a[8] = Max(a[4], a[8]);
    a[10] = Max(a[2], a[10]);
    a[6] = Min(a[6], a[10]);
    a[6] = Min(a[6], a[8]);
    a[9] = Max(a[1], a[9]);
    a[5] = Min(a[5], a[9]);
    a[3] = Min(a[3], a[11]);
    a[5] = Max(a[3], a[5]);
    a[6] = Max(a[5], a[6]);
    return a[6];
}
}  // namespace median_network_detail

using median_network_detail::MedianOf11;
using median_network_detail::MedianOf13;
using median_network_detail::MedianOf3;
using median_network_detail::MedianOf5;
using median_network_detail::MedianOf9;

}  // namespace lumidesk
