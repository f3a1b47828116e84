#pragma once

#include "engine/Biquad.h"
#include "engine/OnePole.h"

#include <algorithm>
#include <cmath>

namespace bv
{
/** The mid/side depth section at the host rate: depth widens and brightens the side signal and
    lifts the lows of the mid. The side always passes a second-order high-pass (60 Hz at depth
    0, rising to 120 Hz), which keeps the sub-bass mono in both modes.
*/
class DepthStage
{
public:
    void prepare (double sampleRate) noexcept;

    /** Control target, written once per block; values outside [0, 1] are clamped. */
    void setDepth (float target) noexcept { depthSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }

    /** Takes the air band's left and right samples and returns mid + side in left and
        mid - side in right. */
    void process (float inLeft, float inRight, float& left, float& right) noexcept
    {
        const float d = depthSmoother.step();

        if (movedFrom (d, lastDepth))
            updateCoeffs (d);

        const float mid = midShelf.process (0.5f * (inLeft + inRight));
        const float side = sideHighPass.process (sideShelf.process (0.5f * (inLeft - inRight)))
                           * (1.0f + sideWidening * d);
        left = mid + side;
        right = mid - side;
    }

    /** process() over a block in place: left and right in, mid + side and mid - side out,
        exactly as per-sample calls would give. */
    void processStereo (float* leftSamples, float* rightSamples, int numSamples) noexcept;

private:
    static constexpr float smoothingMs = 40.0f;
    static constexpr float redesignThreshold = 0.003f;
    static constexpr float sideWidening = 0.5f; // side level +50 % (3.5 dB) at full depth

    void updateCoeffs (float depth) noexcept;

    /** The halves of updateCoeffs: the two shelves, and the side high-pass. */
    void designShelves (float depth) noexcept;
    void designHighPass (float depth) noexcept;

    /** process()'s redesign rule: a new design once the depth has moved this far from the last. */
    static bool movedFrom (float depth, float designedFor) noexcept
    {
        return std::abs (depth - designedFor) > redesignThreshold;
    }

    double sampleRate = 48000.0;
    OnePole depthSmoother;
    float lastDepth = 0.0f;
    Biquad sideShelf, midShelf, sideHighPass;
    BiquadAngle sideShelfAngle, midShelfAngle; // the shelves' fixed frequencies
    FlushWatch flushWatch;                     // the block function's steps
};
} // namespace bv
