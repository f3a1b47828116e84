#include "engine/DepthStage.h"

#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bvtest;

namespace
{
constexpr double rate = 48000.0;

std::vector<Section> midChain (double depth)
{
    return { { Kind::lowShelf, 110.0, 0.8, 2.0 * depth } };
}

std::vector<Section> sideChain (double depth)
{
    return { { Kind::highShelf, 6000.0, 0.8, 6.0 * depth }, { Kind::highPass, 60.0 + 60.0 * depth, 0.7071 } };
}

enum class Feed
{
    mid,  // the same signal on both sides
    side  // opposite signals on the two sides
};

struct DepthStageTest : ::testing::Test
{
    bv::DepthStage depth;

    void prepare (float target, double sampleRate = rate)
    {
        depth.prepare (sampleRate);
        depth.setDepth (target);
    }

    /** Feeds x as mid or side and returns the left output, which carries mid + side. */
    std::function<float (float)> processor (Feed feed)
    {
        return [this, feed] (float x)
        {
            float left = 0.0f, right = 0.0f;
            depth.process (x, feed == Feed::mid ? x : -x, left, right);
            return left;
        };
    }
};
} // namespace

TEST_F (DepthStageTest, MonoPassesUnchangedAtZeroDepth)
{
    prepare (0.0f);

    for (const float x : noise (20000, 1.0f))
    {
        float left = 0.0f, right = 0.0f;
        depth.process (x, x, left, right);
        ASSERT_EQ (left, x);
        ASSERT_EQ (right, x);
    }
}

TEST_F (DepthStageTest, MidAndSideFollowTheirDesigns)
{
    // At depth 0 the side still passes the 60 Hz high-pass, so side content below it fades
    // in every mode.
    for (const float target : { 0.0f, 0.5f, 1.0f })
    {
        for (const double f : { 20.0, 40.0, 60.0, 110.0, 300.0, 1000.0, 6000.0, 10000.0, 15000.0 })
        {
            prepare (target);
            EXPECT_NEAR (sineGainDb (processor (Feed::mid), rate, f, 1.0e-3, 1.0), chainGainDb (midChain (target), rate, f), 0.05)
                << "mid, depth " << target << " at " << f << " Hz";

            prepare (target);
            EXPECT_NEAR (sineGainDb (processor (Feed::side), rate, f, 1.0e-3, 1.0),
                         chainGainDb (sideChain (target), rate, f) + toDb (1.0 + 0.5 * target), 0.05)
                << "side, depth " << target << " at " << f << " Hz";
        }
    }
}

TEST_F (DepthStageTest, LeftCarriesMidPlusSideAndRightMidMinusSide)
{
    // A left-only input is equal parts mid and side, so the outputs show the sum and the
    // difference of the two paths, phase included.
    for (const float target : { 0.0f, 1.0f })
    {
        for (const double f : { 100.0, 1000.0, 10000.0 })
        {
            prepare (target);
            const auto input = sine (f, rate, 57600, 1.0e-3);
            std::vector<float> left, right;

            for (const float x : input)
            {
                float l = 0.0f, r = 0.0f;
                depth.process (x, 0.0f, l, r);
                left.push_back (l);
                right.push_back (r);
            }

            const auto mid = chainResponse (midChain (target), rate, f);
            const auto side = chainResponse (sideChain (target), rate, f) * (1.0 + 0.5 * target);
            const std::size_t settle = 52800, window = 4800;
            EXPECT_NEAR (gainDb (input, left, settle, window, f, rate), toDb (std::abs (0.5 * (mid + side))), 0.05)
                << "left, depth " << target << " at " << f << " Hz";
            EXPECT_NEAR (gainDb (input, right, settle, window, f, rate), toDb (std::abs (0.5 * (mid - side))), 0.1)
                << "right, depth " << target << " at " << f << " Hz";
        }
    }
}

TEST_F (DepthStageTest, DepthGlidesInWithAFortyMillisecondConstant)
{
    // On the side at 10 kHz the shelf and the widening both follow the depth; 96 samples
    // hold twenty periods.
    const double f = 10000.0;
    const std::size_t window = 96;
    prepare (1.0f);

    const auto input = sine (f, rate, (std::size_t) (0.1 * rate), 1.0e-3);
    const auto output = render (input, processor (Feed::side));

    for (const double ms : { 20.0, 40.0, 80.0 })
    {
        const auto centre = (std::size_t) (ms * rate / 1000.0);
        const double now = 1.0 - std::exp (-ms / 40.0);
        EXPECT_NEAR (gainDb (input, output, centre - window / 2, window, f, rate),
                     chainGainDb (sideChain (now), rate, f) + toDb (1.0 + 0.5 * now), 0.15)
            << ms << " ms";
    }
}
