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
} // namespace bv
