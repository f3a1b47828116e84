#pragma once

#include <algorithm>
#include <cmath>

// SSE2 where the CPU has it (every x86-64); plain floats, lane by lane, elsewhere or when
// BV_STEREO_SSE2 is defined to 0.
#ifndef BV_STEREO_SSE2
 #if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
  #define BV_STEREO_SSE2 1
 #else
  #define BV_STEREO_SSE2 0
 #endif
#endif

#if BV_STEREO_SSE2
 #include <emmintrin.h>
#endif

namespace bv
{
// The lane helpers below for a single float, so one kernel can be written for both sample types.
inline float absOf (float x) noexcept { return std::abs (x); }
inline float clampTo (float x, float lo, float hi) noexcept { return std::clamp (x, lo, hi); }

/** A left and a right sample side by side, so one instruction steps both channels of a stage.

    Every operation is the plain single-precision operation applied to each lane, so a
    computation written with Stereo values gives, per channel, exactly the bits of the same
    expression written with floats. Write stereo code with the same expression shape as the
    mono code it mirrors: the grouping of the operators is the order of the rounding.

    There are four lanes: left and right in the first two, and room for a second, independent
    left and right pair in the other two (see pair() and upperPair()).
*/
struct Stereo
{
#if BV_STEREO_SSE2
    __m128 v;

    static Stereo of (float left, float right) noexcept { return { _mm_setr_ps (left, right, 0.0f, 0.0f) }; }
    static Stereo both (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Stereo ofTwoPairs (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }

    /** The first pair of each: a's in the first two lanes, b's in the other two. */
    static Stereo pair (Stereo a, Stereo b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }

    /** The second pair moved down into the first two lanes. */
    Stereo upperPair() const noexcept { return { _mm_movehl_ps (v, v) }; }

    /** The second pair of each: a's in the first two lanes, b's in the other two. */
    static Stereo upperPairs (Stereo a, Stereo b) noexcept { return { _mm_movehl_ps (b.v, a.v) }; }

    /** The first pair of lower and the second pair of upper, each in its own lanes. */
    static Stereo lowerAndUpper (Stereo lower, Stereo upper) noexcept
    {
        return { _mm_shuffle_ps (lower.v, upper.v, _MM_SHUFFLE (3, 2, 1, 0)) };
    }

    /** The first pair of a, then b's right lane in both of the other two. */
    static Stereo pairWithRightOf (Stereo a, Stereo b) noexcept
    {
        return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 1, 1, 0)) };
    }

    /** Four consecutive floats into the four lanes, and back. */
    static Stereo fromLanes (const float* lanes) noexcept { return { _mm_loadu_ps (lanes) }; }
    void toLanes (float* lanes) const noexcept { _mm_storeu_ps (lanes, v); }

    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    /** Left and right from two consecutive floats, and back. */
    static Stereo fromPair (const float* pair) noexcept
    {
        return { _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (pair))) };
    }

    void toPair (float* pair) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (pair), v); }
#else
    float l, r, l2, r2;

    static Stereo of (float left, float right) noexcept { return { left, right, 0.0f, 0.0f }; }
    static Stereo both (float x) noexcept { return { x, x, x, x }; }
    static Stereo ofTwoPairs (float a, float b, float c, float d) noexcept { return { a, b, c, d }; }
    static Stereo pair (Stereo a, Stereo b) noexcept { return { a.l, a.r, b.l, b.r }; }
    Stereo upperPair() const noexcept { return { l2, r2, l2, r2 }; }
    static Stereo upperPairs (Stereo a, Stereo b) noexcept { return { a.l2, a.r2, b.l2, b.r2 }; }
    static Stereo lowerAndUpper (Stereo lower, Stereo upper) noexcept { return { lower.l, lower.r, upper.l2, upper.r2 }; }
    static Stereo pairWithRightOf (Stereo a, Stereo b) noexcept { return { a.l, a.r, b.r, b.r }; }

    static Stereo fromLanes (const float* lanes) noexcept { return { lanes[0], lanes[1], lanes[2], lanes[3] }; }

    void toLanes (float* lanes) const noexcept
    {
        lanes[0] = l;
        lanes[1] = r;
        lanes[2] = l2;
        lanes[3] = r2;
    }

    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    static Stereo fromPair (const float* pair) noexcept { return of (pair[0], pair[1]); }

    void toPair (float* pair) const noexcept
    {
        pair[0] = l;
        pair[1] = r;
    }
#endif
};

#if BV_STEREO_SSE2
inline Stereo operator+ (Stereo a, Stereo b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Stereo operator- (Stereo a, Stereo b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Stereo operator* (Stereo a, Stereo b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline Stereo operator/ (Stereo a, Stereo b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

/** std::abs per lane: the sign bit cleared. */
inline Stereo absOf (Stereo a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

/** a < b ? b : a per lane, which is std::max (a, b). */
inline Stereo maxOf (Stereo a, Stereo b) noexcept { return { _mm_max_ps (b.v, a.v) }; }

/** a < b ? a : b per lane: std::min (b, a), so a NaN in a leaves b. */
inline Stereo minOf (Stereo a, Stereo b) noexcept { return { _mm_min_ps (a.v, b.v) }; }

/** std::clamp (x, lo, hi) per lane: x < lo ? lo : (hi < x ? hi : x). */
inline Stereo clampTo (Stereo x, float lo, float hi) noexcept
{
    return { _mm_min_ps (_mm_set1_ps (hi), _mm_max_ps (_mm_set1_ps (lo), x.v)) };
}

/** std::abs (x) < threshold ? 0 : x per lane (a +0 in the flushed lanes). */
inline Stereo flushBelow (Stereo x, float threshold) noexcept
{
    const __m128 tiny = _mm_cmplt_ps (absOf (x).v, _mm_set1_ps (threshold));
    return { _mm_andnot_ps (tiny, x.v) };
}

/** The framework's snap to zero per lane: +0 unless x < -1e-8 or x > 1e-8 (a NaN becomes +0 too). */
inline Stereo snapToZero (Stereo x) noexcept
{
    const __m128 outside = _mm_or_ps (_mm_cmplt_ps (x.v, _mm_set1_ps (-1.0e-8f)), _mm_cmpgt_ps (x.v, _mm_set1_ps (1.0e-8f)));
    return { _mm_and_ps (outside, x.v) };
}

/** std::isfinite (x) ? x : 0 per lane (x - x is 0 exactly when x is finite). */
inline Stereo keepFinite (Stereo x) noexcept
{
    return { _mm_and_ps (_mm_cmpeq_ps (_mm_sub_ps (x.v, x.v), _mm_setzero_ps()), x.v) };
}

/** True when any lane is above limit. */
/** True when any of the lanes in laneMask (bit 0 for the first lane) is below limit. */
inline bool anyBelow (Stereo x, float limit, int laneMask) noexcept
{
    return (_mm_movemask_ps (_mm_cmplt_ps (x.v, _mm_set1_ps (limit))) & laneMask) != 0;
}

inline bool anyAbove (Stereo x, float limit) noexcept
{
    return _mm_movemask_ps (_mm_cmpgt_ps (x.v, _mm_set1_ps (limit))) != 0;
}

/** x >= 0 ? whenNonNegative : otherwise per lane. */
inline Stereo selectNonNegative (Stereo x, float whenNonNegative, float otherwise) noexcept
{
    const __m128 nonNegative = _mm_cmpge_ps (x.v, _mm_setzero_ps());
    return { _mm_or_ps (_mm_and_ps (nonNegative, _mm_set1_ps (whenNonNegative)),
                        _mm_andnot_ps (nonNegative, _mm_set1_ps (otherwise))) };
}

/** x > limit ? whenAbove : otherwise per lane. */
inline Stereo selectAbove (Stereo x, float limit, Stereo whenAbove, Stereo otherwise) noexcept
{
    const __m128 above = _mm_cmpgt_ps (x.v, _mm_set1_ps (limit));
    return { _mm_or_ps (_mm_and_ps (above, whenAbove.v), _mm_andnot_ps (above, otherwise.v)) };
}
#else
namespace detail
{
template <typename Function>
Stereo perLane (Stereo a, Function&& f) noexcept
{
    return { f (a.l), f (a.r), f (a.l2), f (a.r2) };
}

template <typename Function>
Stereo perLane (Stereo a, Stereo b, Function&& f) noexcept
{
    return { f (a.l, b.l), f (a.r, b.r), f (a.l2, b.l2), f (a.r2, b.r2) };
}
} // namespace detail

inline Stereo operator+ (Stereo a, Stereo b) noexcept { return detail::perLane (a, b, [] (float x, float y) { return x + y; }); }
inline Stereo operator- (Stereo a, Stereo b) noexcept { return detail::perLane (a, b, [] (float x, float y) { return x - y; }); }
inline Stereo operator* (Stereo a, Stereo b) noexcept { return detail::perLane (a, b, [] (float x, float y) { return x * y; }); }
inline Stereo operator/ (Stereo a, Stereo b) noexcept { return detail::perLane (a, b, [] (float x, float y) { return x / y; }); }

inline Stereo absOf (Stereo a) noexcept { return detail::perLane (a, [] (float x) { return std::abs (x); }); }

inline Stereo maxOf (Stereo a, Stereo b) noexcept
{
    return detail::perLane (a, b, [] (float x, float y) { return x < y ? y : x; });
}

inline Stereo minOf (Stereo a, Stereo b) noexcept
{
    return detail::perLane (a, b, [] (float x, float y) { return x < y ? x : y; });
}

inline Stereo clampTo (Stereo x, float lo, float hi) noexcept
{
    return detail::perLane (x, [lo, hi] (float s) { return s < lo ? lo : (hi < s ? hi : s); });
}

inline Stereo flushBelow (Stereo x, float threshold) noexcept
{
    return detail::perLane (x, [threshold] (float s) { return std::abs (s) < threshold ? 0.0f : s; });
}

inline Stereo snapToZero (Stereo x) noexcept
{
    return detail::perLane (x, [] (float s) { return (s < -1.0e-8f || s > 1.0e-8f) ? s : 0.0f; });
}

inline Stereo keepFinite (Stereo x) noexcept
{
    return detail::perLane (x, [] (float s) { return std::isfinite (s) ? s : 0.0f; });
}

inline bool anyBelow (Stereo x, float limit, int laneMask) noexcept
{
    return ((laneMask & 1) != 0 && x.l < limit) || ((laneMask & 2) != 0 && x.r < limit)
        || ((laneMask & 4) != 0 && x.l2 < limit) || ((laneMask & 8) != 0 && x.r2 < limit);
}

inline bool anyAbove (Stereo x, float limit) noexcept
{
    return x.l > limit || x.r > limit || x.l2 > limit || x.r2 > limit;
}

inline Stereo selectNonNegative (Stereo x, float whenNonNegative, float otherwise) noexcept
{
    return detail::perLane (x, [=] (float s) { return s >= 0.0f ? whenNonNegative : otherwise; });
}

inline Stereo selectAbove (Stereo x, float limit, Stereo whenAbove, Stereo otherwise) noexcept
{
    return { x.l > limit ? whenAbove.l : otherwise.l, x.r > limit ? whenAbove.r : otherwise.r,
             x.l2 > limit ? whenAbove.l2 : otherwise.l2, x.r2 > limit ? whenAbove.r2 : otherwise.r2 };
}
#endif

inline Stereo operator+ (float a, Stereo b) noexcept { return Stereo::both (a) + b; }
inline Stereo operator+ (Stereo a, float b) noexcept { return a + Stereo::both (b); }
inline Stereo operator- (Stereo a, float b) noexcept { return a - Stereo::both (b); }
inline Stereo operator* (float a, Stereo b) noexcept { return Stereo::both (a) * b; }
inline Stereo operator* (Stereo a, float b) noexcept { return a * Stereo::both (b); }
inline Stereo operator/ (Stereo a, float b) noexcept { return a / Stereo::both (b); }

/** padeTanh per lane, the same expression as the mono one. */
inline Stereo padeTanh (Stereo x) noexcept
{
    const Stereo x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

/** n left and n right samples into n left/right pairs, and back. */
inline void interleave (const float* left, const float* right, float* pairs, int n) noexcept
{
    int i = 0;
#if BV_STEREO_SSE2
    for (; i + 4 <= n; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
        _mm_storeu_ps (pairs + 2 * i, _mm_unpacklo_ps (l, r));
        _mm_storeu_ps (pairs + 2 * i + 4, _mm_unpackhi_ps (l, r));
    }
#endif
    for (; i < n; ++i)
    {
        pairs[2 * i] = left[i];
        pairs[2 * i + 1] = right[i];
    }
}

inline void deinterleave (const float* pairs, float* left, float* right, int n) noexcept
{
    int i = 0;
#if BV_STEREO_SSE2
    for (; i + 4 <= n; i += 4)
    {
        const __m128 a = _mm_loadu_ps (pairs + 2 * i), b = _mm_loadu_ps (pairs + 2 * i + 4);
        _mm_storeu_ps (left + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (right + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }
#endif
    for (; i < n; ++i)
    {
        left[i] = pairs[2 * i];
        right[i] = pairs[2 * i + 1];
    }
}
} // namespace bv
