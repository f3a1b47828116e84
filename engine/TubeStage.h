#pragma once

#include "engine/Biquad.h"
#include "engine/DcBlocker.h"
#include "engine/OnePole.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace bv
{
/** The valve colour, one per channel, run at twice the host rate so its harmonics stay clear
    of aliasing: a biased tanh with drive, DC removal, gain compensation, a tilt tone and a
    wet/dry blend, plus the glow that lights the valve window.
*/
class TubeStage
{
public:
    /** oversampledRate is twice the host rate. */
    void prepare (double oversampledRate) noexcept;

    /** Control targets, written once per block; values outside [0, 1] are clamped. */
    void setDrive (float target) noexcept { driveSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }
    void setBias (float target) noexcept { biasSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }
    void setTone (float target) noexcept { toneSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }
    void setMix (float target) noexcept { mixSmoother.setTarget (std::clamp (target, 0.0f, 1.0f)); }

    /** Smoothed overdrive measure, 0 to 1, for the valve window. */
    float getGlow() const noexcept { return glow; }

    /** The valve curve for a driven, biased sample h; tanhOfOffset is tanh of the bias offset,
        subtracted so that silence stays exactly silent. Past +1.2 the curve bends gently down,
        the way the positive grid swing of a real stage folds back; the negative side does not. */
    static float waveshape (float h, float tanhOfOffset) noexcept
    {
        float y = std::tanh (h) - tanhOfOffset;

        if (h > foldStart)
            y = y - foldSlope * (h - foldStart);

        return y;
    }

    float process (float x) noexcept
    {
        const float d = driveSmoother.step();
        const float beta = biasSmoother.step();
        const float tau = toneSmoother.step();
        const float mu = mixSmoother.step();

        if (std::abs (tau - lastTone) > tiltRedesignThreshold)
            updateCoeffs (tau);

        const float o = driveCache.refresh (d, beta);
        const float h = driveCache.gain * x + o;
        float y = waveshape (h, driveCache.tanhOfOffset);
        y = dcBlock.process (y);
        y = y * compensationLevel / driveCache.compensationTanh;
        y = tiltHigh.process (tiltLow.process (topLowPass.process (y)));

        envelope = std::max (glowDecay * envelope, std::abs (h));
        const float c = std::clamp ((envelope - glowThreshold) * glowScale, 0.0f, 1.0f);
        glow = glowDecay * glow + glowGain * c;

        return x + (y - x) * mu;
    }

    /** Runs a left and a right stage over a block of oversampled samples in place, both
        channels in one pass, and blends each result with its input by the per-sample crossfade
        k (0 = input, 1 = stage): x + (process (x) - x) * k, exactly as per-sample calls would
        give. The two stages must have been prepared alike and given the same control targets
        (as the processor does), so their smoothed controls and designs are identical: they are
        computed once and shared. */
    static void processStereo (TubeStage& left, TubeStage& right, float* leftSamples, float* rightSamples,
                               const float* crossfade, int numSamples) noexcept;

private:
    static constexpr float smoothingMs = 30.0f;
    static constexpr float tiltRedesignThreshold = 0.003f;
    static constexpr float maxDriveDb = 20.0f;
    static constexpr float maxBiasOffset = 0.45f;
    static constexpr float foldStart = 1.2f;
    static constexpr float foldSlope = 0.02f;

    /** The level whose loudness the compensation holds: a signal at 0.6 after the drive comes
        out at about the same level at any drive. */
    static constexpr float compensationLevel = 0.6f;

    static constexpr float glowDecay = 0.9995f;
    static constexpr float glowGain = 0.0005f; // with glowDecay, a unity-gain average
    static constexpr float glowThreshold = 0.6f;
    static constexpr float glowScale = 0.8f;   // full glow at an envelope of 1.85

    void updateCoeffs (float tone) noexcept;

    /** The drive gain, its compensation and tanh of the bias offset. They depend only on the
        smoothed controls, so they are recomputed only when those change: identical values, and
        three transcendental calls per sample spared once the controls have settled. */
    struct DriveCache
    {
        // -1 is never a valid input, so the first sample after preparation computes them.
        float computedForDrive = -1.0f, gain = 1.0f, compensationTanh = 1.0f;
        float computedForOffset = -1.0f, tanhOfOffset = 0.0f;

        /** Brings the values up to date for the smoothed drive and bias; returns the bias offset. */
        float refresh (float d, float beta) noexcept
        {
            if (refreshGain (d))
                compensationTanh = std::tanh (compensationLevel * gain);

            const float o = maxBiasOffset * beta;

            if (noteOffset (o))
                tanhOfOffset = std::tanh (o);

            return o;
        }

        /** Brings the gain up to date; true when the drive moved (compensationTanh is then stale). */
        bool refreshGain (float d) noexcept
        {
            if (! differs (d, computedForDrive))
                return false;

            computedForDrive = d;
            gain = std::pow (10.0f, gainExponent (d));
            return true;
        }

        /** The gain is 10 to this power: the drive control spans 0 to maxDriveDb. */
        static float gainExponent (float d) noexcept { return maxDriveDb * d / 20.0f; }

        /** Notes the bias offset; true when it moved (tanhOfOffset is then stale). */
        bool noteOffset (float o) noexcept
        {
            if (! differs (o, computedForOffset))
                return false;

            computedForOffset = o;
            return true;
        }
    };

    /** Exact comparison on purpose: a cached value is reused only for the very same input. */
    static bool differs (float a, float b) noexcept { return std::not_equal_to<float>() (a, b); }

    double sampleRate = 96000.0;
    OnePole driveSmoother, biasSmoother, toneSmoother, mixSmoother;
    float lastTone = 0.5f;
    DcBlocker dcBlock;
    Biquad tiltLow, tiltHigh, topLowPass;
    BiquadAngle tiltLowAngle, tiltHighAngle; // the tilt shelves' fixed frequencies
    float glow = 0.0f;
    float envelope = 0.0f;
    DriveCache driveCache;
    FlushWatch shapeWatch, toneWatch; // the block function's passes, kept in the left stage
};
} // namespace bv
