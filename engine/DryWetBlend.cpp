/*
 * Blends the dry signal into the wet buffers in place, taking a fixed-gain loop when neither gain
 * is gliding and otherwise stepping copies of both ramps once per sample.
 */
#include "engine/DryWetBlend.h"

namespace bv
{
void DryWetBlend::mix (float* wetLeft, float* wetRight, const float* dryLeft, const float* dryRight,
                       int numSamples) noexcept
{
    if (! dryVolume.isSmoothing() && ! wetVolume.isSmoothing())
    {
        const float w = wetVolume.getTargetValue(), d = dryVolume.getTargetValue();

        for (int i = 0; i < numSamples; ++i)
        {
            wetLeft[i] = wetLeft[i] * w + dryLeft[i] * d;
            wetRight[i] = wetRight[i] * w + dryRight[i] * d;
        }

        return;
    }

    // Local copies, which the stores cannot alias, so the ramps stay in registers.
    auto wet = wetVolume, dry = dryVolume;

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = wet.getNextValue(), d = dry.getNextValue();
        wetLeft[i] = wetLeft[i] * w + dryLeft[i] * d;
        wetRight[i] = wetRight[i] * w + dryRight[i] * d;
    }

    // Storing the advanced ramps back lets the next block resume the glide where this one stopped.
    wetVolume = wet;
    dryVolume = dry;
}
} // namespace bv
