#include "engine/AirBand.h"

namespace bv
{
namespace
{
// Tone filters at full control: the shelf gains scale linearly with the control.
constexpr float airShelfHz = 8500.0f, airShelfSlope = 0.75f, airShelfMaxDb = 15.0f;
constexpr float presenceHz = 4200.0f, presenceQ = 0.9f, presenceMaxDb = 3.0f;
constexpr float warmthShelfHz = 240.0f, warmthShelfSlope = 0.8f, warmthShelfMaxDb = 8.0f;
constexpr float warmthDipHz = 3200.0f, warmthDipQ = 1.2f, warmthDipMaxDb = -2.5f;

// Fixed filters that pick the bands feeding the two harmonic generators.
constexpr float exciterHighPassHz = 7000.0f, exciterHighPassQ = 0.6f;
constexpr float weightBandHz = 150.0f, weightBandQ = 0.5f;
constexpr float weightLowPassHz = 450.0f;
} // namespace

void AirBand::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (auto* smoother : { &brightnessSmoother, &warmthSmoother })
    {
        smoother->prepare (sampleRate, smoothingMs);
        smoother->setCurrentAndTarget (0.0f);
    }

    exciterHp1.designHighPass (exciterHighPassHz, sampleRate, exciterHighPassQ);
    exciterHp2.designHighPass (exciterHighPassHz, sampleRate, exciterHighPassQ);
    weightBand.designBandPass (weightBandHz, sampleRate, weightBandQ);
    weightLowPass.designLowPass (weightLowPassHz, sampleRate, Biquad::butterworthQ);
    weightDcBlock.prepare (sampleRate);

    lastBrightness = -1.0f;
    lastWarmth = -1.0f;
    updateCoeffs (0.0f, 0.0f);

    for (auto* filter : { &airShelf, &presencePeak, &warmthShelf, &warmthDip,
                          &exciterHp1, &exciterHp2, &weightBand, &weightLowPass })
        filter->reset();

    weightDcBlock.reset();
    activity = 0.0f;
}

void AirBand::updateCoeffs (float brightness, float warmth) noexcept
{
    lastBrightness = brightness;
    lastWarmth = warmth;

    airShelf.designHighShelf (airShelfHz, sampleRate, airShelfSlope, airShelfMaxDb * brightness);
    presencePeak.designPeaking (presenceHz, sampleRate, presenceQ, presenceMaxDb * brightness);
    warmthShelf.designLowShelf (warmthShelfHz, sampleRate, warmthShelfSlope, warmthShelfMaxDb * warmth);
    warmthDip.designPeaking (warmthDipHz, sampleRate, warmthDipQ, warmthDipMaxDb * warmth);
}
} // namespace bv
