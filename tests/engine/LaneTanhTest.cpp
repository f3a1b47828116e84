// The valve curve and the ceiling take tanh in lanes; each lane must give the very bits of
// std::tanh, in every pack width, with and without denormals flushed (the audio thread flushes),
// whatever range the caller expects (packs in the range skip branches, the others take them all).

#include "engine/LaneTanh.h"
#include "LibraryBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using bvtest::bitsOf;
using bvtest::fromBits;

/** The inputs worth checking: a stride through every bit pattern (a stride of 1 checks all 2^32
    floats, about a minute per width), every float near each point where the algorithm changes
    branch, and a dense run through the range the valve works in. */
std::vector<float> probeInputs()
{
    std::vector<float> inputs;
    constexpr std::uint64_t stride = 4099;

    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += stride)
        inputs.push_back (fromBits ((std::uint32_t) bits));

    // Magnitudes, as bit patterns, where tanh or its expm1 changes branch: 2^-55, where the
    // expm1 argument 2|x| passes 2^-25, 0.5 ln 2 and 1.5 ln 2 (halved), 1, 27 ln 2 / 2 and 22,
    // and every x where the reduction's k steps (2|x| = (k + 1/2) ln 2).
    std::vector<float> edges { 0x1.0p-55f, 0x1.0p-26f, 0.1732868f, 0.5198604f, 1.0f, 9.3573838f, 22.0f,
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };

    for (int k = 1; k <= 64; ++k)
        edges.push_back ((float) ((k + 0.5) * std::log (2.0) / 2.0));

    for (float edge : edges)
        for (std::int64_t offset = -512; offset <= 512; ++offset)
            for (float sign : { 1.0f, -1.0f })
                inputs.push_back (sign * fromBits ((std::uint32_t) ((std::int64_t) bitsOf (edge) + offset)));

    for (std::uint32_t bits = bitsOf (0.25f); bits < bitsOf (8.0f); bits += 61)
        for (float sign : { 1.0f, -1.0f })
            inputs.push_back (sign * fromBits (bits));

    return inputs;
}

struct TanhCase
{
    int lanes;
    bool flushDenormals;
    bv::TanhRange expected = bv::TanhRange::any;
};

void PrintTo (const TanhCase& c, std::ostream* out)
{
    *out << c.lanes << " lanes" << (c.flushDenormals ? ", denormals flushed" : "")
         << (c.expected == bv::TanhRange::nearZero       ? ", expecting values near zero"
             : c.expected == bv::TanhRange::awayFromZero ? ", expecting values away from zero"
                                                         : "");
}

class LaneTanh : public testing::TestWithParam<TanhCase>
{
};

TEST_P (LaneTanh, GivesTheBitsOfStdTanhForEveryInputChecked)
{
    bvtest::expectLibraryBits (
        probeInputs(), GetParam().flushDenormals,
        [] (const float* in, float* out, int count)
        { bv::detail::tanhEachInPacksOf (GetParam().lanes, in, out, count, GetParam().expected); },
        [] (float x) { return std::tanh (x); }, "tanh");
}

INSTANTIATE_TEST_SUITE_P (Widths, LaneTanh,
                          testing::Values (TanhCase { 4, false }, TanhCase { 4, true }, TanhCase { 8, false },
                                           TanhCase { 8, true }, TanhCase { 4, false, bv::TanhRange::nearZero },
                                           TanhCase { 8, true, bv::TanhRange::nearZero },
                                           TanhCase { 4, true, bv::TanhRange::awayFromZero },
                                           TanhCase { 8, false, bv::TanhRange::awayFromZero }));

TEST (LaneTanhEach, HandlesEveryCountAndWorksInPlace)
{
    // Counts around the pack widths, in place, with neighbours that must stay untouched.
    for (int count = 0; count <= 40; ++count)
    {
        std::vector<float> values ((size_t) count + 2, 7.0f);

        for (int i = 0; i < count; ++i)
            values[(size_t) i + 1] = 0.37f * (float) (i - 20);

        bv::tanhEach (values.data() + 1, values.data() + 1, count);

        EXPECT_EQ (values.front(), 7.0f) << count;
        EXPECT_EQ (values.back(), 7.0f) << count;

        for (int i = 0; i < count; ++i)
            EXPECT_EQ (values[(size_t) i + 1], std::tanh (0.37f * (float) (i - 20))) << count << " values, index " << i;
    }
}
} // namespace
