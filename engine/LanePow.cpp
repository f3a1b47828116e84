#include "engine/LanePow.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if BV_LANE_POW
 #include <emmintrin.h>
#endif

namespace bv
{
namespace
{
void powOfTenEachFromLibrary (const float* exponents, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = std::pow (10.0f, exponents[i]);
}

#if BV_LANE_POW
// pow (x, y) is exp2 (y log2 x), both halves in double. With x always 10, log2 x is one number,
// worked out once by the library's own steps; each lane then runs the library's exp2: 2^(k/32)
// from a table times a cubic in the remainder.

// The library's log2 for 10 = 2^3 * 1.25: the table entry for 1.25 (1/c and log2 c) and the
// polynomial for log2 (1 + r), to the bit.
constexpr double tenInvC = 0x1.9c2d163a1aa2dp-1, tenLog2C = 0x1.40645f0c6651cp-2;
constexpr double tenMantissa = 1.25, tenExponent = 3.0;
constexpr double log2Poly[] = { 0x1.27616c9496e0bp-2, -0x1.71969a075c67ap-2, 0x1.ec70a6ca7baddp-2,
                                -0x1.7154748bef6c8p-1, 0x1.71547652ab82bp0 };

// exp2: 2^(i/32) to the nearest double with i/32 taken out of its exponent field, so that adding
// k << 47 to entry k mod 32 gives 2^(k/32); the shift that rounds to a multiple of 1/32; the cubic.
constexpr std::uint64_t exp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
constexpr double exp2Shift = 0x1.8p+52 / 32.0;
constexpr double exp2Poly[] = { 0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1 };

// |y| below this keeps |y log2 10| far from where the library turns to its overflow and
// underflow paths (126); anything else, and NaN, goes to std::pow.
constexpr float largestLaneExponent = 32.0f;

/** log2 10 as the library's pow works it out. */
double log2OfTenByTheLibrary() noexcept
{
    const double r = tenMantissa * tenInvC - 1.0;
    const double y0 = tenLog2C + tenExponent;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double y = log2Poly[0] * r + log2Poly[1];
    const double p = log2Poly[2] * r + log2Poly[3];
    double q = log2Poly[4] * r + y0;
    q = p * r2 + q;
    return y * r4 + q;
}

const double log2OfTen = log2OfTenByTheLibrary();

/** The library's exp2 of two lanes: (float) 2^xd. */
inline __m128 exp2OfTwo (__m128d xd) noexcept
{
    const __m128d shift = _mm_set1_pd (exp2Shift);
    __m128d kd = _mm_add_pd (xd, shift);
    const __m128i ki = _mm_castpd_si128 (kd);
    kd = _mm_sub_pd (kd, shift);
    const __m128d r = _mm_sub_pd (xd, kd);

    std::uint64_t k[2];
    _mm_storeu_si128 ((__m128i*) k, ki);
    const __m128i entries = _mm_set_epi64x ((long long) exp2Table[k[1] & 31], (long long) exp2Table[k[0] & 31]);
    const __m128d s = _mm_castsi128_pd (_mm_add_epi64 (entries, _mm_slli_epi64 (ki, 47)));

    const __m128d z = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (exp2Poly[0]), r), _mm_set1_pd (exp2Poly[1]));
    const __m128d r2 = _mm_mul_pd (r, r);
    __m128d p = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (exp2Poly[2]), r), _mm_set1_pd (1.0));
    p = _mm_add_pd (_mm_mul_pd (z, r2), p);
    return _mm_cvtpd_ps (_mm_mul_pd (p, s));
}

/** Four exponents; outside the lanes' range they go to the library. */
inline void powOfTenOfFour (const float* exponents, float* result) noexcept
{
    const __m128 y = _mm_loadu_ps (exponents);
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), y);

    if (_mm_movemask_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (largestLaneExponent))) != 0xf)
        return powOfTenEachFromLibrary (exponents, result, 4);

    const __m128d logX = _mm_set1_pd (log2OfTen);
    const __m128 low = exp2OfTwo (_mm_mul_pd (_mm_cvtps_pd (y), logX));
    const __m128 high = exp2OfTwo (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (y, y)), logX));
    _mm_storeu_ps (result, _mm_movelh_ps (low, high));
}

void powOfTenEachInLanes (const float* exponents, float* out, int count) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
        powOfTenOfFour (exponents + i, out + i);

    if (i < count)
    {
        float in[4] = {}, result[4];
        std::memcpy (in, exponents + i, sizeof (float) * (size_t) (count - i));
        powOfTenOfFour (in, result);
        std::memcpy (out + i, result, sizeof (float) * (size_t) (count - i));
    }
}

/** Exponents where the library's power is not the correctly rounded one: a library that
    computes otherwise gives itself away on one of them. */
constexpr float checkedExponents[] = { 0x1.62623ep-20f, 0x1.0de76ep-15f, 0x1.9be7bp-15f, 0.25f, 1.0f, -1.0f, 31.5f };

/** True when the lanes give this machine's std::pow on every checked exponent. */
bool lanesMatchTheLibrary() noexcept
{
    for (float e : checkedExponents)
    {
        float lane = 0.0f;
        powOfTenEachInLanes (&e, &lane, 1);
        const float library = std::pow (10.0f, e);

        if (std::memcmp (&lane, &library, sizeof (float)) != 0)
            return false;
    }

    return true;
}
#else
void powOfTenEachInLanes (const float* exponents, float* out, int count) noexcept
{
    powOfTenEachFromLibrary (exponents, out, count);
}

bool lanesMatchTheLibrary() noexcept
{
    return false;
}
#endif

const bool inLanes = lanesMatchTheLibrary();
} // namespace

void powOfTenEach (const float* exponents, float* out, int count) noexcept
{
    if (inLanes)
        powOfTenEachInLanes (exponents, out, count);
    else
        powOfTenEachFromLibrary (exponents, out, count);
}

namespace detail
{
bool powOfTenRunsInLanes() noexcept
{
    return inLanes;
}

void powOfTenEachAlwaysInLanes (const float* exponents, float* out, int count) noexcept
{
    powOfTenEachInLanes (exponents, out, count);
}
} // namespace detail
} // namespace bv
