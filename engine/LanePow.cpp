#include "engine/LanePow.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if BV_LANE_POW
 #include <immintrin.h>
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
// worked out once by the library's own steps (log2OfTen); each lane then runs the library's exp2:
// 2^(k/32) from a table times a cubic in the remainder.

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

double fusedOrPlain (bool fused, double a, double b, double c) noexcept
{
    return fused ? std::fma (a, b, c) : a * b + c;
}

/** log2 10 as the library's pow works it out, in the given form. */
double log2OfTen (bool fused) noexcept
{
    const double r = fusedOrPlain (fused, tenMantissa, tenInvC, -1.0);
    const double y0 = tenLog2C + tenExponent;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    double y = fusedOrPlain (fused, log2Poly[0], r, log2Poly[1]);
    const double p = fusedOrPlain (fused, log2Poly[2], r, log2Poly[3]);
    double q = fusedOrPlain (fused, log2Poly[4], r, y0);
    q = fusedOrPlain (fused, p, r2, q);
    y = fusedOrPlain (fused, y, r4, q);
    return y;
}

const double log2OfTenFused = log2OfTen (true);
const double log2OfTenPlain = log2OfTen (false);

/** True when all four exponents can take the lanes. */
inline bool inLaneRange (__m128 y) noexcept
{
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), y);
    return _mm_movemask_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (largestLaneExponent))) == 0xf;
}

/** The library's exp2 in four lanes with fused multiply-adds: result[i] = (float) 2^(y[i] log2 10). */
__attribute__ ((target ("avx2,fma"))) void fusedPack (const float* exponents, float* result) noexcept
{
    const __m128 y = _mm_loadu_ps (exponents);

    if (! inLaneRange (y))
        return powOfTenEachFromLibrary (exponents, result, 4);

    const __m256d shift = _mm256_set1_pd (exp2Shift);
    const __m256d xd = _mm256_mul_pd (_mm256_cvtps_pd (y), _mm256_set1_pd (log2OfTenFused));
    __m256d kd = _mm256_add_pd (xd, shift);
    const __m256i ki = _mm256_castpd_si256 (kd);
    kd = _mm256_sub_pd (kd, shift);
    const __m256d r = _mm256_sub_pd (xd, kd);

    __m256i t = _mm256_i64gather_epi64 ((const long long*) exp2Table, _mm256_and_si256 (ki, _mm256_set1_epi64x (31)), 8);
    t = _mm256_add_epi64 (t, _mm256_slli_epi64 (ki, 47));
    const __m256d s = _mm256_castsi256_pd (t);

    const __m256d z = _mm256_fmadd_pd (_mm256_set1_pd (exp2Poly[0]), r, _mm256_set1_pd (exp2Poly[1]));
    const __m256d r2 = _mm256_mul_pd (r, r);
    __m256d p = _mm256_fmadd_pd (_mm256_set1_pd (exp2Poly[2]), r, _mm256_set1_pd (1.0));
    p = _mm256_fmadd_pd (z, r2, p);
    _mm_storeu_ps (result, _mm256_cvtpd_ps (_mm256_mul_pd (p, s)));
}

/** The library's exp2 of two lanes without fused multiply-adds. */
inline __m128 plainExp2OfTwo (__m128d xd) noexcept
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

/** Four lanes without fused multiply-adds. */
inline void plainPack (const float* exponents, float* result) noexcept
{
    const __m128 y = _mm_loadu_ps (exponents);

    if (! inLaneRange (y))
        return powOfTenEachFromLibrary (exponents, result, 4);

    const __m128d logX = _mm_set1_pd (log2OfTenPlain);
    const __m128 low = plainExp2OfTwo (_mm_mul_pd (_mm_cvtps_pd (y), logX));
    const __m128 high = plainExp2OfTwo (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (y, y)), logX));
    _mm_storeu_ps (result, _mm_movelh_ps (low, high));
}

/** count values in packs of four, the last few through a padded pack. */
template <void (*pack) (const float*, float*) noexcept>
inline void inPacksOfFour (const float* exponents, float* out, int count) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
        pack (exponents + i, out + i);

    if (i < count)
    {
        float in[4] = {}, result[4];
        std::memcpy (in, exponents + i, sizeof (float) * (size_t) (count - i));
        pack (in, result);
        std::memcpy (out + i, result, sizeof (float) * (size_t) (count - i));
    }
}

void powOfTenEachFused (const float* exponents, float* out, int count) noexcept
{
    inPacksOfFour<fusedPack> (exponents, out, count);
}

void powOfTenEachPlain (const float* exponents, float* out, int count) noexcept
{
    inPacksOfFour<plainPack> (exponents, out, count);
}

bool cpuRunsFusedForm() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2");
}

using PowKernel = void (*) (const float*, float*, int) noexcept;

PowKernel kernelFor (detail::PowOfTenForm form) noexcept
{
    if (form == detail::PowOfTenForm::fused && cpuRunsFusedForm())
        return powOfTenEachFused;

    if (form == detail::PowOfTenForm::library)
        return powOfTenEachFromLibrary;

    return powOfTenEachPlain;
}

/** Exponents where the library's power is not the correctly rounded one: a library that
    computes otherwise gives itself away on one of them. */
constexpr float checkedExponents[] = { 0x1.62623ep-20f, 0x1.0de76ep-15f, 0x1.9be7bp-15f, 0.25f, 1.0f, -1.0f, 31.5f };

/** The lane form that matches this machine's std::pow, or the library itself. */
detail::PowOfTenForm chooseForm() noexcept
{
    const auto form = cpuRunsFusedForm() ? detail::PowOfTenForm::fused : detail::PowOfTenForm::plain;
    const PowKernel kernel = kernelFor (form);

    for (float e : checkedExponents)
    {
        float lane = 0.0f;
        kernel (&e, &lane, 1);
        const float library = std::pow (10.0f, e);

        if (std::memcmp (&lane, &library, sizeof (float)) != 0)
            return detail::PowOfTenForm::library;
    }

    return form;
}
#else
detail::PowOfTenForm chooseForm() noexcept
{
    return detail::PowOfTenForm::library;
}

using PowKernel = void (*) (const float*, float*, int) noexcept;

PowKernel kernelFor (detail::PowOfTenForm) noexcept
{
    return powOfTenEachFromLibrary;
}
#endif

const detail::PowOfTenForm chosenForm = chooseForm();
const PowKernel chosenKernel = kernelFor (chosenForm);
} // namespace

void powOfTenEach (const float* exponents, float* out, int count) noexcept
{
    chosenKernel (exponents, out, count);
}

namespace detail
{
PowOfTenForm powOfTenForm() noexcept
{
    return chosenForm;
}

void powOfTenEachIn (PowOfTenForm form, const float* exponents, float* out, int count) noexcept
{
    kernelFor (form) (exponents, out, count);
}
} // namespace detail
} // namespace bv
