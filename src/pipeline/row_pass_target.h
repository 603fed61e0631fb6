// Build targets for row loops written for the vectoriser.
//
// LUMIDESK_ROW_PASS marks a row function that is built twice on x86-64 with
// GCC, for the baseline instruction set and for AVX2, and picked once at run
// time by the processor's abilities (elsewhere it is an ordinary function).
// LUMIDESK_ROW_BODY marks a helper whose body must be inlined into each of
// those builds, so that it is compiled for the caller's instruction set.
// Both builds compute the same integers; only their speed differs.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define LUMIDESK_ROW_PASS __attribute__((target_clones("avx2", "default")))
#define LUMIDESK_ROW_BODY __attribute__((always_inline)) inline
#else
#define LUMIDESK_ROW_PASS
#define LUMIDESK_ROW_BODY inline
#endif
