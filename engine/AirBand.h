#pragma once

#include "engine/Biquad.h"
#include "engine/DcBlocker.h"
#include "engine/OnePole.h"
#include "engine/PadeTanh.h"

#include <algorithm>
#include <cmath>

namespace bv
{
/** The AIR section, one per channel at the host rate.

    Brightness excites the top octave and lifts a high shelf and a presence peak; warmth adds
    asymmetric even harmonics from the low mids, lifts a low shelf and dips the upper mids.
    Both controls glide in with a 30 ms constant, so they also fade in after every prepare.
*/
class AirBand
{
public:
    void prepare (double sampleRate) noexcept;

    /** Control targets, written once per block; values outside [0, 1] are clamped. */
    void setBrightness (float target) noexcept { brightnessSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }
    void setWarmth (float target) noexcept { warmthSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }

    /** Designs the four tone filters for these control values and remembers them. */
    void updateCoeffs (float brightness, float warmth) noexcept;

    /** How much the exciter is currently adding, for the air meter. */
    float getActivity() const noexcept { return activity; }

    float process (float x) noexcept
    {
        const float b = brightnessSmoother.step();
        const float w = warmthSmoother.step();

        if (movedFrom (b, w, lastBrightness, lastWarmth))
            updateCoeffs (b, w);

        // The exciter keeps only what saturation adds to the top band: nothing for small signals.
        const float hp = exciterHp2.process (exciterHp1.process (x));
        const float m = exciterDrivePerBrightness * b + exciterBaseDrive;
        const float e = padeTanh (std::clamp (m * hp, -clipLimit, clipLimit)) / m - hp;
        const float s = x + exciterAmount * b * e;

        const float t = presencePeak.process (airShelf.process (s));

        // Squaring the low mids makes even harmonics; scaling the negative half down makes
        // them asymmetric, like a single-ended valve.
        const float l = weightLowPass.process (weightBand.process (x));
        const float g = 0.5f * padeTanh (std::clamp (2.0f * l, -clipLimit, clipLimit));
        const float h = g * g * (g >= 0.0f ? 1.0f : negativeWeightScale);
        const float d = weightDcBlock.process (h);

        const float u = t + weightAmount * w * d;
        const float out = warmthDip.process (warmthShelf.process (u));

        activity = activityDecay * activity + activityGain * b * std::abs (e);
        return out;
    }

    /** Runs a left and a right band over a block in place, both channels in one pass, giving
        each channel exactly what process() gives it sample by sample. The two bands must have
        been prepared alike and given the same control targets (as the processor does), so
        their smoothed controls and designs are identical: they are computed once and shared. */
    static void processStereo (AirBand& left, AirBand& right, float* leftSamples, float* rightSamples,
                               int numSamples) noexcept;

private:
    static constexpr float smoothingMs = 30.0f;
    static constexpr float redesignThreshold = 0.002f;

    /** The redesign rule: new tone designs once either control has moved this far from the
        values of the last ones. */
    static bool movedFrom (float b, float w, float designedBrightness, float designedWarmth) noexcept
    {
        return std::abs (b - designedBrightness) > redesignThreshold || std::abs (w - designedWarmth) > redesignThreshold;
    }
    static constexpr float clipLimit = 3.0f; // where padeTanh reaches exactly +-1
    static constexpr float exciterDrivePerBrightness = 8.0f;
    static constexpr float exciterBaseDrive = 1.5f;
    static constexpr float exciterAmount = 2.2f;
    static constexpr float negativeWeightScale = -0.35f;
    static constexpr float weightAmount = 1.2f;
    static constexpr float activityDecay = 0.999f;
    static constexpr float activityGain = 0.001f; // with activityDecay, a unity-gain average

    /** The halves of updateCoeffs: the shelf and peak that brightness sets, and the pair that
        warmth sets. */
    void designBrightnessFilters (float brightness) noexcept;
    void designWarmthFilters (float warmth) noexcept;

    double sampleRate = 48000.0;
    OnePole brightnessSmoother, warmthSmoother;
    float lastBrightness = -1.0f, lastWarmth = -1.0f;
    Biquad airShelf, presencePeak, warmthShelf, warmthDip;
    BiquadAngle airShelfAngle, presenceAngle, warmthShelfAngle, warmthDipAngle; // their fixed frequencies
    Biquad exciterHp1, exciterHp2, weightBand, weightLowPass;
    DcBlocker weightDcBlock;
    float activity = 0.0f;
    FlushWatch toneWatch; // the block function's tone pass, kept in the left band
};
} // namespace bv
