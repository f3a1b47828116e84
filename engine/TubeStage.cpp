#include "engine/TubeStage.h"

namespace bv
{
namespace
{
constexpr float neutralTone = 0.5f;
constexpr float initialBias = 0.5f;
constexpr float tiltDbPerTone = 8.0f; // +-4 dB at the ends of the tone control
constexpr float tiltSlope = 0.7f;
constexpr float tiltLowHz = 500.0f;
constexpr float tiltHighHz = 3000.0f;
constexpr float topLowPassHz = 16000.0f, topLowPassQ = 0.6f;
} // namespace

void TubeStage::prepare (double oversampledRate) noexcept
{
    sampleRate = oversampledRate;

    for (auto* smoother : { &driveSmoother, &biasSmoother, &toneSmoother, &mixSmoother })
        smoother->prepare (sampleRate, smoothingMs);

    driveSmoother.setCurrentAndTarget (0.0f);
    biasSmoother.setCurrentAndTarget (initialBias);
    toneSmoother.setCurrentAndTarget (neutralTone);
    mixSmoother.setCurrentAndTarget (1.0f);

    lastTone = neutralTone;
    dcBlock.prepare (sampleRate);

    tiltLow.designLowShelf (tiltLowHz, sampleRate, tiltSlope, 0.0f);
    tiltHigh.designHighShelf (tiltHighHz, sampleRate, tiltSlope, 0.0f);
    topLowPass.designLowPass (topLowPassHz, sampleRate, topLowPassQ);

    for (auto* filter : { &tiltLow, &tiltHigh, &topLowPass })
        filter->reset();

    glow = 0.0f;
    envelope = 0.0f;
    gainComputedForDrive = -1.0f;
    tanhComputedForOffset = -1.0f;
}

void TubeStage::updateTilt (float tone) noexcept
{
    lastTone = tone;
    const float t = (tone - neutralTone) * tiltDbPerTone;
    tiltLow.designLowShelf (tiltLowHz, sampleRate, tiltSlope, -t);
    tiltHigh.designHighShelf (tiltHighHz, sampleRate, tiltSlope, t);
}

void TubeStage::processStereo (TubeStage& left, TubeStage& right, float* leftSamples, float* rightSamples,
                               const float* crossfade, int numSamples) noexcept
{
    StereoDcBlocker dcBlock (left.dcBlock, right.dcBlock);
    StereoBiquad topLowPass (left.topLowPass, right.topLowPass);
    StereoBiquad tiltLow (left.tiltLow, right.tiltLow);
    StereoBiquad tiltHigh (left.tiltHigh, right.tiltHigh);
    Stereo envelope = Stereo::of (left.envelope, right.envelope);
    Stereo glow = Stereo::of (left.glow, right.glow);

    for (int i = 0; i < numSamples; ++i)
    {
        const float d = left.driveSmoother.step();
        const float beta = left.biasSmoother.step();
        const float tau = left.toneSmoother.step();
        const float mu = left.mixSmoother.step();

        if (std::abs (tau - left.lastTone) > tiltRedesignThreshold)
        {
            left.updateTilt (tau);
            tiltLow.loadCoefficients (left.tiltLow, left.tiltLow);
            tiltHigh.loadCoefficients (left.tiltHigh, left.tiltHigh);
        }

        if (differs (d, left.gainComputedForDrive))
        {
            left.gainComputedForDrive = d;
            left.driveGain = std::pow (10.0f, maxDriveDb * d / 20.0f);
            left.compensationTanh = std::tanh (compensationLevel * left.driveGain);
        }

        const float o = maxBiasOffset * beta;

        if (differs (o, left.tanhComputedForOffset))
        {
            left.tanhComputedForOffset = o;
            left.tanhOfOffset = std::tanh (o);
        }

        const Stereo x = Stereo::of (leftSamples[i], rightSamples[i]);
        const Stereo h = left.driveGain * x + o;

        // waveshape() per lane: tanh itself is the library's, one call per channel.
        const Stereo shaped = Stereo::of (std::tanh (h.left()), std::tanh (h.right())) - left.tanhOfOffset;
        Stereo y = selectAbove (h, foldStart, shaped - foldSlope * (h - foldStart), shaped);

        y = dcBlock.process (y);
        y = y * compensationLevel / left.compensationTanh;
        y = tiltHigh.process (tiltLow.process (topLowPass.process (y)));

        envelope = maxOf (glowDecay * envelope, absOf (h));
        const Stereo c = clampTo ((envelope - glowThreshold) * glowScale, 0.0f, 1.0f);
        glow = glowDecay * glow + glowGain * c;

        const Stereo processed = x + (y - x) * mu;
        const Stereo out = x + (processed - x) * crossfade[i];
        leftSamples[i] = out.left();
        rightSamples[i] = out.right();
    }

    dcBlock.storeState (left.dcBlock, right.dcBlock);
    topLowPass.storeState (left.topLowPass, right.topLowPass);
    tiltLow.storeState (left.tiltLow, right.tiltLow);
    tiltHigh.storeState (left.tiltHigh, right.tiltHigh);
    left.envelope = envelope.left();
    right.envelope = envelope.right();
    left.glow = glow.left();
    right.glow = glow.right();

    // The right stage's controls followed the left one's sample for sample.
    right.driveSmoother = left.driveSmoother;
    right.biasSmoother = left.biasSmoother;
    right.toneSmoother = left.toneSmoother;
    right.mixSmoother = left.mixSmoother;
    right.lastTone = left.lastTone;
    right.tiltLow.copyCoefficientsFrom (left.tiltLow);
    right.tiltHigh.copyCoefficientsFrom (left.tiltHigh);
    right.gainComputedForDrive = left.gainComputedForDrive;
    right.driveGain = left.driveGain;
    right.compensationTanh = left.compensationTanh;
    right.tanhComputedForOffset = left.tanhComputedForOffset;
    right.tanhOfOffset = left.tanhOfOffset;
}
} // namespace bv
