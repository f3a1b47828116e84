// The valve's drive takes 10^x in lanes while it glides; every lane must give the very bits of
// std::pow (10.0f, x), with and without denormals flushed (the audio thread flushes them).

#include "engine/LanePow.h"
#include "LibraryBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using bvtest::bitsOf;
using bvtest::fromBits;

/** Every 17th float from 0 to 1 (the drive's whole range), both signs; a stride through every
    bit pattern; the edges where the lanes hand over to the library; zeros, infinities, NaN. */
std::vector<float> probeExponents()
{
    std::vector<float> exponents;

    for (std::uint32_t bits = 0; bits <= bitsOf (1.0f); bits += 17)
        for (float sign : { 1.0f, -1.0f })
            exponents.push_back (sign * fromBits (bits));

    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 65537)
        exponents.push_back (fromBits ((std::uint32_t) bits));

    for (float edge : { 32.0f, 38.0f, 45.0f })
        for (std::int64_t offset = -64; offset <= 64; ++offset)
            for (float sign : { 1.0f, -1.0f })
                exponents.push_back (sign * fromBits ((std::uint32_t) ((std::int64_t) bitsOf (edge) + offset)));

    for (float special : { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        exponents.push_back (special);

    return exponents;
}

class LanePow : public testing::TestWithParam<bool>
{
};

TEST_P (LanePow, GivesTheBitsOfStdPowForEveryExponentChecked)
{
    bvtest::expectLibraryBits (probeExponents(), GetParam(), bv::detail::powOfTenEachAlwaysInLanes,
                               [] (float e) { return std::pow (10.0f, e); }, "pow (10, x) for x =");
}

std::string denormalsName (const testing::TestParamInfo<bool>& flushed)
{
    return flushed.param ? "Flushed" : "Kept";
}

INSTANTIATE_TEST_SUITE_P (Denormals, LanePow, testing::Values (false, true), denormalsName);

TEST (LanePowEach, HandlesEveryCountAndWorksInPlace)
{
    // Counts around the pack width, in place, with neighbours that must stay untouched; one
    // exponent past the lanes' range in the middle of a pack.
    for (int count = 0; count <= 20; ++count)
    {
        const auto exponentAt = [] (int i) { return i == 9 ? 40.0f : 0.0731f * (float) (i - 6); };
        std::vector<float> values ((size_t) count + 2, 7.0f);

        for (int i = 0; i < count; ++i)
            values[(size_t) i + 1] = exponentAt (i);

        bv::powOfTenEach (values.data() + 1, values.data() + 1, count);

        EXPECT_EQ (values.front(), 7.0f) << count;
        EXPECT_EQ (values.back(), 7.0f) << count;

        for (int i = 0; i < count; ++i)
            EXPECT_EQ (values[(size_t) i + 1], std::pow (10.0f, exponentAt (i))) << count << " values, index " << i;
    }
}

#if BV_LANE_POW
TEST (LanePowEach, RunsInLanesWhereTheLibraryIsTheOneTheyRepeat)
{
    // On x86-64 with glibc 2.28 to 2.40 the lanes must match: falling back to the library here
    // would mean the lanes have drifted from it.
    EXPECT_TRUE (bv::detail::powOfTenRunsInLanes());
}
#endif
} // namespace
