#pragma once

#include <cmath> // brings in the C library's version macros

// The lanes repeat, operation for operation, the single-precision pow of the GNU C library
// (the table-driven log2/exp2 algorithm it has used from glibc 2.28 up to 2.40). The library
// has two forms of it and picks one when it loads: with fused multiply-adds on CPUs with FMA and
// AVX2, without them elsewhere. For a base of 10 both forms give the same bits for every float
// exponent the lanes take (checked for each one of them), so the lanes run the form without
// FMA, on any x86-64. At load the lanes are checked against std::pow on exponents where its
// result is not the correctly rounded one; should a check fail (another C library, or a glibc
// with another algorithm), std::pow is called value by value instead, so the valve's drive
// always has the platform's bits.
#ifndef BV_LANE_POW
 #if defined(__x86_64__) && defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ >= 28 && __GLIBC_MINOR__ <= 40
  #define BV_LANE_POW 1
 #else
  #define BV_LANE_POW 0
 #endif
#endif

namespace bv
{
/** out[i] = std::pow (10.0f, exponents[i]) for count values, four at a time. exponents and out
    may be the same array. Exponents of 32 or more in size (and NaN) are handed to std::pow. */
void powOfTenEach (const float* exponents, float* out, int count) noexcept;

namespace detail
{
/** Whether powOfTenEach runs in lanes on this machine, for the tests. */
bool powOfTenRunsInLanes() noexcept;

/** powOfTenEach in lanes whatever the check at load found (std::pow where there are none). */
void powOfTenEachAlwaysInLanes (const float* exponents, float* out, int count) noexcept;
} // namespace detail
} // namespace bv
