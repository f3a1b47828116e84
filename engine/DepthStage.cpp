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
}

void DepthStage::updateCoeffs (float depth) noexcept
{
    lastDepth = depth;
    sideShelf.designHighShelf (sideShelfAngle, shelfSlope, sideShelfMaxDb * depth);
    midShelf.designLowShelf (midShelfAngle, shelfSlope, midShelfMaxDb * depth);
    sideHighPass.designHighPass (sideHighPassHz * depth + sideHighPassHz, sampleRate, Biquad::butterworthQ);
}

void DepthStage::processStereo (float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    // The mid shelf and the side shelf share one step: mid in the first lane, side in the second.
    StereoBiquad shelves (midShelf, sideShelf);
    Biquad highPass = sideHighPass;
    OnePole depth = depthSmoother;
    float lastDesignedDepth = lastDepth;

    for (int i = 0; i < numSamples; ++i)
    {
        const float d = depth.step();

        if (std::abs (d - lastDesignedDepth) > redesignThreshold)
        {
            updateCoeffs (d);
            lastDesignedDepth = d;
            shelves.loadCoefficients (midShelf, sideShelf);
            highPass.copyCoefficientsFrom (sideHighPass);
        }

        const float inLeft = leftSamples[i];
        const float inRight = rightSamples[i];
        const Stereo shelved = shelves.process (Stereo::of (0.5f * (inLeft + inRight), 0.5f * (inLeft - inRight)));
        const float mid = shelved.left();
        const float side = highPass.process (shelved.right()) * (1.0f + sideWidening * d);
        leftSamples[i] = mid + side;
        rightSamples[i] = mid - side;
    }

    shelves.storeState (midShelf, sideShelf);
    sideHighPass = highPass;
    depthSmoother = depth;
}
} // namespace bv
