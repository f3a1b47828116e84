#include "engine/LaneTanh.h"

#include <cstring>

namespace bv
{
#if BV_LANE_TANH
namespace
{
// The constants of the library's expm1 and tanh, to the bit.
constexpr float ln2Hi = 6.9313812256e-01f;  // 0x3f317180
constexpr float ln2Lo = 9.0580006145e-06f;  // 0x3717f7d1
constexpr float invLn2 = 1.4426950216e+00f; // 0x3fb8aa3b
constexpr float q1 = -3.3333335072e-02f;    // 0xbd088889
constexpr float q2 = 1.5873016091e-03f;     // 0x3ad00d01
constexpr float q3 = -7.9365076090e-05f;    // 0xb8a670cd
constexpr float q4 = 4.0082177293e-06f;     // 0x36867e54
constexpr float q5 = -2.0109921195e-07f;    // 0xb457edbb
constexpr float tiny = 1.0e-30f;

// Thresholds on the magnitude's bit pattern.
constexpr int halfLn2Bits = 0x3eb17218;              // 0.5 ln 2
constexpr int oneAndHalfLn2Bits = 0x3f851592;        // 1.5 ln 2
constexpr int expm1ReturnsArgumentBits = 0x33000000; // 2^-25
constexpr int oneBits = 0x3f800000;
constexpr int tanhIsOneBits = 0x41b00000;      // 22
constexpr int tanhIsArgumentBits = 0x24000000; // 2^-55
constexpr int infinityBits = 0x7f800000;

// Packs of 4 and 8 lanes. The same code serves every width, so each lane runs exactly the
// same operations whatever the CPU; wider packs just do more lanes per instruction.
typedef float Floats4 __attribute__ ((vector_size (16)));
typedef int Ints4 __attribute__ ((vector_size (16)));
typedef float Floats8 __attribute__ ((vector_size (32)));
typedef int Ints8 __attribute__ ((vector_size (32)));

template <typename Pack>
inline __attribute__ ((always_inline)) Pack splat (float value) noexcept
{
    return Pack {} + value;
}

template <typename Pack>
inline __attribute__ ((always_inline)) Pack splat (int value) noexcept
{
    return Pack {} + value;
}

/** mask ? a : b per lane; the mask lanes are all ones or all zeros. */
template <typename Floats, typename Ints>
inline __attribute__ ((always_inline)) Floats choose (Ints mask, Floats a, Floats b) noexcept
{
    return (Floats) ((mask & (Ints) a) | (~mask & (Ints) b));
}

/** True when any lane of the mask is set. */
template <typename Ints>
inline __attribute__ ((always_inline)) bool anyLane (Ints mask) noexcept
{
    constexpr int width = (int) (sizeof (Ints) / sizeof (int));
    int lanes[width];
    std::memcpy (lanes, &mask, sizeof (mask));
    int any = 0;

    for (int lane = 0; lane < width; ++lane)
        any |= lanes[lane];

    return any != 0;
}

/** Adds k to the binary exponent of y, as the library does with the bit pattern. */
template <typename Floats, typename Ints>
inline __attribute__ ((always_inline)) Floats scaleByPowerOfTwo (Floats y, Ints k) noexcept
{
    return (Floats) ((Ints) y + (k << 23));
}

using Range = TanhRange;

constexpr int nearLimitBits = oneAndHalfLn2Bits - (1 << 23); // 2|x| below 1.5 ln 2

/** expm1 of each lane for the arguments tanh hands it: -2|x| in (-2, 0] and 2|x| in [2, 44).
    Every branch of the library's code the range allows is computed and each lane takes its
    own result. */
template <Range range, typename Floats, typename Ints>
inline __attribute__ ((always_inline)) Floats expm1ForTanh (Floats x) noexcept
{
    const Ints hx = (Ints) x & 0x7fffffff;
    const Ints negative = (Ints) x >> 31;

    // Argument reduction: x = k ln 2 + r, with ln 2 in two parts.
    Floats hi, lo;
    Ints k, reduced;

    if constexpr (range == Range::awayFromZero)
    {
        k = __builtin_convertvector (invLn2 * x + choose (negative, splat<Floats> (-0.5f), splat<Floats> (0.5f)), Ints);
        const Floats tFar = __builtin_convertvector (k, Floats);
        hi = x - tFar * ln2Hi;
        lo = tFar * ln2Lo;
        reduced = splat<Ints> (-1);
    }
    else
    {
        const Floats hiNearLn2 = x - choose (negative, splat<Floats> (-ln2Hi), splat<Floats> (ln2Hi));
        const Floats loNearLn2 = choose (negative, splat<Floats> (-ln2Lo), splat<Floats> (ln2Lo));
        const Ints kNearLn2 = choose (negative, splat<Ints> (-1), splat<Ints> (1));
        reduced = hx > halfLn2Bits;

        if constexpr (range == Range::nearZero)
        {
            hi = hiNearLn2;
            lo = loNearLn2;
            k = reduced & kNearLn2;
        }
        else
        {
            const Ints nearLn2 = hx < oneAndHalfLn2Bits;
            const Ints kFar = __builtin_convertvector (invLn2 * x + choose (negative, splat<Floats> (-0.5f), splat<Floats> (0.5f)), Ints);
            const Floats tFar = __builtin_convertvector (kFar, Floats);
            hi = choose (nearLn2, hiNearLn2, x - tFar * ln2Hi);
            lo = choose (nearLn2, loNearLn2, tFar * ln2Lo);
            k = reduced & choose (nearLn2, kNearLn2, kFar);
        }
    }

    const Floats reducedX = hi - lo;
    const Floats reducedC = (hi - reducedX) - lo;
    const Floats r = choose (reduced, reducedX, x);
    const Floats c = (Floats) (reduced & (Ints) reducedC);

    // The primary range.
    const Floats hfx = 0.5f * r;
    const Floats hxs = r * hfx;
    const Floats r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const Floats t = 3.0f - r1 * hfx;
    const Floats e = hxs * ((r1 - t) / (6.0f - r * t));

    Floats ec = (r * (e - c) - c);
    ec = ec - hxs;

    if constexpr (range == Range::nearZero)
    {
        const Floats whenKIsZero = r - (r * e - hxs);
        const Floats whenKIsMinusOne = 0.5f * (r - ec) - 0.5f;
        const Floats result = choose (k == 0, whenKIsZero, whenKIsMinusOne);

        // Below 2^-25 expm1 (x) is x.
        return choose (~reduced & (hx < expm1ReturnsArgumentBits), x, result);
    }
    else
    {
        const Floats whenKIsFar = scaleByPowerOfTwo (1.0f - (ec - r), k) - 1.0f;

        // 2^-k, and 1 - 2^-k (exact for these k).
        const Floats twoToMinusK = (Floats) ((0x7f - k) << 23);
        const Floats whenKIsBelow23 = scaleByPowerOfTwo ((1.0f - twoToMinusK) - (ec - r), k);
        const Floats whenKIsAbove22 = scaleByPowerOfTwo ((r - (ec + twoToMinusK)) + 1.0f, k);

        Floats result = choose (k < 23, whenKIsBelow23, whenKIsAbove22);
        result = choose ((k < -1) | (k > 56), whenKIsFar, result);

        if constexpr (range == Range::awayFromZero)
        {
            return result;
        }
        else
        {
            const Floats whenKIsZero = r - (r * e - hxs);
            const Floats whenKIsMinusOne = 0.5f * (r - ec) - 0.5f;
            const Floats whenKIsOne = choose (r < -0.25f, -2.0f * (ec - (r + 0.5f)), 1.0f + 2.0f * (r - ec));
            result = choose (k == 1, whenKIsOne, result);
            result = choose (k == -1, whenKIsMinusOne, result);
            result = choose (k == 0, whenKIsZero, result);

            // Below 2^-25 expm1 (x) is x.
            return choose (~reduced & (hx < expm1ReturnsArgumentBits), x, result);
        }
    }
}

template <Range range, typename Floats, typename Ints>
inline __attribute__ ((always_inline)) Floats tanhOfLanes (Floats x) noexcept
{
    const Ints jx = (Ints) x;
    const Ints ix = jx & 0x7fffffff;
    const Ints sign = jx & (int) 0x80000000;
    const Floats magnitude = (Floats) ix;

    if constexpr (range == Range::nearZero)
    {
        // Below one: -t / (t + 2) with t = expm1 (-2|x|).
        const Floats t = expm1ForTanh<range, Floats, Ints> (-2.0f * magnitude);
        const Floats result = (Floats) ((Ints) (-t / (t + 2.0f)) ^ sign);

        // Tiny arguments: x (1 + x), which is also x at zero.
        return choose (ix < tanhIsArgumentBits, x * (1.0f + x), result);
    }
    else
    {
        const Ints belowOne = ix < tanhIsOneBits;

        // |x| >= 1: 1 - 2 / (t + 2) with t = expm1 (2|x|); below: -t / (t + 2) with t = expm1 (-2|x|).
        // Lanes that take no part (from 22 on, infinities, NaN) give expm1 a harmless zero.
        const Ints atLeastOne = ix > oneBits - 1;
        const Floats argument = (Floats) (belowOne & (Ints) choose (atLeastOne, 2.0f * magnitude, -2.0f * magnitude));
        const Floats t = expm1ForTanh<range, Floats, Ints> (argument);
        const Floats quotient = choose (atLeastOne, splat<Floats> (2.0f), -t) / (t + 2.0f);
        Floats z = choose (atLeastOne, 1.0f - quotient, quotient);

        if constexpr (range == Range::awayFromZero)
            return (Floats) ((Ints) z ^ sign);

        // From 22 on (and at infinity) tanh is 1 - tiny, which is 1.
        z = choose (belowOne, z, splat<Floats> (1.0f) - tiny);
        Floats result = (Floats) ((Ints) z ^ sign);

        // Tiny arguments: x (1 + x), which is also x at zero; NaN stays NaN.
        result = choose (ix < tanhIsArgumentBits, x * (1.0f + x), result);
        return choose (ix > infinityBits, x + x, result);
    }
}

/** tanh of a pack expected to lie in the range; a pack that does not takes every branch. */
template <Range range, typename Floats, typename Ints>
inline __attribute__ ((always_inline)) Floats tanhOfPack (Floats x) noexcept
{
    if constexpr (range != Range::any)
    {
        const Ints ix = (Ints) x & 0x7fffffff;
        Ints outside;

        if constexpr (range == Range::nearZero)
            outside = ix > nearLimitBits - 1;
        else
            outside = (ix < nearLimitBits) | (ix > tanhIsOneBits - 1);

        if (anyLane (outside))
            return tanhOfLanes<Range::any, Floats, Ints> (x);
    }

    return tanhOfLanes<range, Floats, Ints> (x);
}

template <Range range, typename Floats, typename Ints>
inline __attribute__ ((always_inline)) void tanhEachWith (const float* in, float* out, int count) noexcept
{
    constexpr int width = (int) (sizeof (Floats) / sizeof (float));
    int i = 0;

    for (; i + width <= count; i += width)
    {
        Floats x;
        std::memcpy (&x, in + i, sizeof (x));
        const Floats y = tanhOfPack<range, Floats, Ints> (x);
        std::memcpy (out + i, &y, sizeof (y));
    }

    if (i < count)
    {
        float rest[width] = {};
        std::memcpy (rest, in + i, sizeof (float) * (size_t) (count - i));
        Floats x;
        std::memcpy (&x, rest, sizeof (x));
        const Floats y = tanhOfLanes<Range::any, Floats, Ints> (x);
        std::memcpy (rest, &y, sizeof (y));
        std::memcpy (out + i, rest, sizeof (float) * (size_t) (count - i));
    }
}

template <Range range>
void tanhEach4 (const float* in, float* out, int count) noexcept
{
    tanhEachWith<range, Floats4, Ints4> (in, out, count);
}

template <Range range>
__attribute__ ((target ("avx2"))) void tanhEach8 (const float* in, float* out, int count) noexcept
{
    tanhEachWith<range, Floats8, Ints8> (in, out, count);
}

using TanhKernel = void (*) (const float*, float*, int) noexcept;

struct TanhKernels
{
    TanhKernel any, nearZero, awayFromZero;

    TanhKernel operator[] (Range range) const noexcept
    {
        return range == Range::nearZero ? nearZero : range == Range::awayFromZero ? awayFromZero : any;
    }
};

constexpr TanhKernels kernelsOf4 { tanhEach4<Range::any>, tanhEach4<Range::nearZero>, tanhEach4<Range::awayFromZero> };
constexpr TanhKernels kernelsOf8 { tanhEach8<Range::any>, tanhEach8<Range::nearZero>, tanhEach8<Range::awayFromZero> };

/** The widest packs this CPU runs, chosen once when the plug-in loads. (Packs of 16 measured
    slower than packs of 8 on AVX-512 server parts, AMD and Intel: they are left out.) */
TanhKernels widestKernels() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? kernelsOf8 : kernelsOf4;
}

const TanhKernels tanhKernels = widestKernels();
} // namespace

void tanhEach (const float* in, float* out, int count, TanhRange expected) noexcept
{
    tanhKernels[expected] (in, out, count);
}

namespace detail
{
void tanhEachInPacksOf (int lanes, const float* in, float* out, int count, TanhRange expected) noexcept
{
    __builtin_cpu_init();
    const bool wide = lanes == 8 && __builtin_cpu_supports ("avx2");
    (wide ? kernelsOf8 : kernelsOf4)[expected] (in, out, count);
}
} // namespace detail
#else
void tanhEach (const float* in, float* out, int count, TanhRange) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = std::tanh (in[i]);
}

namespace detail
{
void tanhEachInPacksOf (int, const float* in, float* out, int count, TanhRange expected) noexcept
{
    tanhEach (in, out, count, expected);
}
} // namespace detail
#endif
} // namespace bv
