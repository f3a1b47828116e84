#pragma once

#include "engine/Biquad.h"
#include "engine/DcBlocker.h"
#include "engine/OnePole.h"
#include "engine/PadeTanh.h"
#include "engine/StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace bv
{
/** Makes the low end read on small phone speakers, one per channel at the host rate: harmonics
    of the bass fundamentals are added in the low-mid band those speakers still play, the upper
    mids gain clarity and the sub-bass, which they cannot play, is trimmed. One amount scales
    it all and glides with a 40 ms constant.
*/
class PhoneTranslate
{
public:
    void prepare (double sampleRate) noexcept;

    /** Control target, written once per block; values outside [0, 1] are clamped. */
    void setAmount (float target) noexcept { amountSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }

    float process (float x) noexcept
    {
        const float a = amountSmoother.step();

        if (std::abs (a - lastAmount) > redesignThreshold)
            updateCoeffs (a);

        return shape (x, a);
    }

    /** Runs a left and a right stage over a block in place, both channels in one pass, giving
        each channel exactly what process() gives it sample by sample. The two stages must have
        been prepared alike and given the same amount target (as the processor does), so their
        smoothed amounts and designs are identical: they are computed once and shared. */
    static void processStereo (PhoneTranslate& left, PhoneTranslate& right, float* leftSamples,
                               float* rightSamples, int numSamples) noexcept;

private:
    static constexpr float smoothingMs = 40.0f;
    static constexpr float redesignThreshold = 0.003f;
    static constexpr float clipLimit = 3.0f; // where padeTanh reaches exactly +-1
    static constexpr float bassDrive = 3.0f;
    static constexpr float evenAmount = 1.2f;
    static constexpr float oddAmount = 0.5f;
    static constexpr float harmonicAmount = 1.2f;

    void updateCoeffs (float amount) noexcept;

    /** The bass band's harmonics before their filters, written once for a float and for lanes:
        |p| p gives the even harmonics, the cube the odd ones. */
    template <typename Sample>
    static Sample harmonics (Sample bass) noexcept
    {
        const Sample p = padeTanh (clampTo (bassDrive * bass, -clipLimit, clipLimit));
        return evenAmount * absOf (p) * p + oddAmount * p * p * p;
    }

    /** The stage's sound for one sample (process). processStereo runs the same steps with the
        tone filters one sample behind the harmonic path, in the other two lanes. */
    float shape (float x, float amount) noexcept
    {
        const float h = harmonicDc.process (harmonics (bassBand.process (x)));
        const float r = harmonicLowPass.process (harmonicHighPass.process (h));
        const float s = x + harmonicAmount * amount * r;

        return subShelf.process (midPeak.process (clarityPeak.process (s)));
    }

    double sampleRate = 48000.0;
    OnePole amountSmoother;
    float lastAmount = 0.0f;
    Biquad bassBand, harmonicHighPass, harmonicLowPass;
    Biquad clarityPeak, midPeak, subShelf;
    BiquadAngle clarityAngle, midAngle, subShelfAngle; // their fixed frequencies
    DcBlocker harmonicDc;
    FlushWatch flushWatch; // the block function's paired passes, kept in the left stage
};
} // namespace bv
