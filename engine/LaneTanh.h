#pragma once

#include "engine/StereoLanes.h"

#include <cmath>

// The lanes repeat, operation for operation, the single-precision tanh of the GNU C library
// (its expm1-based algorithm, unchanged since glibc 2.x's first release and up to 2.40). Where
// that is the library this is built against, every lane has the bits std::tanh gives;
// elsewhere (another C library, or a glibc whose tanhf is a different algorithm) std::tanh is
// called lane by lane instead, so the valve and the ceiling always compute the platform's tanh.
#ifndef BV_LANE_TANH
 #if BV_STEREO_SSE2 && defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ <= 40
  #define BV_LANE_TANH 1
 #else
  #define BV_LANE_TANH 0
 #endif
#endif

namespace bv
{
/** What the caller expects of the values it hands tanhEach: it steers which branches of the
    algorithm the lanes skip, never the result. */
enum class TanhRange
{
    any,
    nearZero,    // under 0.5199 in size, like the valve's bias offsets
    awayFromZero // from 0.5199 up to 22 in size, like the valve's gain compensation
};

/** out[i] = std::tanh (in[i]) for count values, as many at a time as the CPU's vector
    registers hold (4 or 8). in and out may be the same array. The valve stage calls it on a
    whole chunk of driven samples: one pass without branches instead of a library call, with
    its data-dependent branches, per sample. With an expected range, each pack whose values all
    lie in it computes only that range's branches, and any other pack all of them: the bits are
    std::tanh's either way, only the time differs. */
void tanhEach (const float* in, float* out, int count, TanhRange expected = TanhRange::any) noexcept;

namespace detail
{
/** tanhEach in packs of the given width (4 or 8), so that each width the CPU runs can be
    checked; a width the CPU lacks runs in packs of 4. */
void tanhEachInPacksOf (int lanes, const float* in, float* out, int count, TanhRange expected = TanhRange::any) noexcept;
} // namespace detail
} // namespace bv
