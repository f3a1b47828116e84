#include "engine/DepthStage.h"

namespace bv
{
namespace
{
constexpr float sideShelfHz = 6000.0f, sideShelfMaxDb = 6.0f;
constexpr float midShelfHz = 110.0f, midShelfMaxDb = 2.0f;
constexpr float shelfSlope = 0.8f;
constexpr float sideHighPassHz = 60.0f; // at depth 0; depth raises it by as much again
} // namespace

void DepthStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    depthSmoother.prepare (sampleRate, smoothingMs);
    depthSmoother.setCurrentAndTarget (0.0f);
    lastDepth = 0.0f;
    sideShelfAngle = BiquadAngle::of (sideShelfHz, sampleRate);
    midShelfAngle = BiquadAngle::of (midShelfHz, sampleRate);

    sideShelf.designHighShelf (sideShelfAngle, shelfSlope, 0.0f);
    midShelf.designLowShelf (midShelfAngle, shelfSlope, 0.0f);
    sideHighPass.designHighPass (sideHighPassHz, sampleRate, Biquad::butterworthQ);

    for (auto* filter : { &sideShelf, &midShelf, &sideHighPass })
        filter->reset();

    flushWatch.reset();
}

void DepthStage::updateCoeffs (float depth) noexcept
{
    lastDepth = depth;
    designShelves (depth);
    designHighPass (depth);
}

void DepthStage::designShelves (float depth) noexcept
{
    sideShelf.designHighShelf (sideShelfAngle, shelfSlope, sideShelfMaxDb * depth);
    midShelf.designLowShelf (midShelfAngle, shelfSlope, midShelfMaxDb * depth);
}

void DepthStage::designHighPass (float depth) noexcept
{
    sideHighPass.designHighPass (sideHighPassHz * depth + sideHighPassHz, sampleRate, Biquad::butterworthQ);
}

void DepthStage::processStereo (float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // The mid shelf and the side shelf share one step, mid in the first lane and side in the
    // second. The side high-pass runs in the other two lanes of the same step a sample behind,
    // on the side shelf's previous output (in both lanes, so all four lanes are real filters).
    StereoBiquad shelves (midShelf, sideShelf);
    StereoBiquad highPass (sideHighPass, sideHighPass);
    OnePole depth = depthSmoother;

    // Each half follows the depth on its own sample by process()'s redesign rule; a sample
    // apart, they take new designs at the same samples as there.
    float shelvesDesignedFor = lastDepth, highPassDesignedFor = lastDepth;

    const auto midAndSide = [&] (int i) noexcept
    {
        return Stereo::of (0.5f * (leftSamples[i] + rightSamples[i]), 0.5f * (leftSamples[i] - rightSamples[i]));
    };

    // A sample's output from its shelved mid, its high-passed side and its depth.
    const auto write = [] (float& left, float& right, float mid, float highPassed, float d) noexcept
    {
        const float side = highPassed * (1.0f + sideWidening * d);
        left = mid + side;
        right = mid - side;
    };

    // The shelves' first sample alone.
    float d = depth.step();

    if (movedFrom (d, shelvesDesignedFor))
    {
        designShelves (d);
        shelvesDesignedFor = d;
        shelves.loadCoefficients (midShelf, sideShelf);
    }

    Stereo shelved = shelves.process (midAndSide (0));
    StereoBiquad both = StereoBiquad::stacked (shelves, highPass);

    // Then chunks of steps, each writing the sample before the one it reads: the outputs wait
    // in outLeft and outRight, so a watched chunk that must run again still finds its input.
    constexpr int chunkSize = 64;
    float outLeft[chunkSize], outRight[chunkSize];

    for (int start = 1; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);

        flushWatch.run ([&] (auto flush) noexcept
        {
            for (int n = 0; n < count; ++n)
            {
                const float previous = d;
                d = depth.step();

                if (movedFrom (d, shelvesDesignedFor))
                {
                    designShelves (d);
                    shelvesDesignedFor = d;
                    both.loadLowerCoefficients (midShelf, sideShelf);
                }

                if (movedFrom (previous, highPassDesignedFor))
                {
                    designHighPass (previous);
                    highPassDesignedFor = previous;
                    both.loadUpperCoefficients (sideHighPass, sideHighPass);
                }

                const Stereo out = both.process (Stereo::pairWithRightOf (midAndSide (start + n), shelved), flush);
                write (outLeft[n], outRight[n], shelved.left(), out.upperPair().left(), previous);
                shelved = out;
            }

            return clearOfFlush (both);
        }, both, shelved, d, depth, shelvesDesignedFor, highPassDesignedFor);

        std::copy_n (outLeft, count, leftSamples + start - 1);
        std::copy_n (outRight, count, rightSamples + start - 1);
    }

    // The high-pass's last sample alone.
    shelves = both.lowerHalf();
    highPass = both.upperHalf();

    if (movedFrom (d, highPassDesignedFor))
    {
        designHighPass (d);
        highPassDesignedFor = d;
        highPass.loadCoefficients (sideHighPass, sideHighPass);
    }

    write (leftSamples[numSamples - 1], rightSamples[numSamples - 1], shelved.left(),
           highPass.process (Stereo::both (shelved.right())).left(), d);

    Biquad secondLane;
    shelves.storeState (midShelf, sideShelf);
    highPass.storeState (sideHighPass, secondLane);
    depthSmoother = depth;
    lastDepth = highPassDesignedFor;
}
} // namespace bv
