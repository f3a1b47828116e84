#include "engine/PhoneTranslate.h"

namespace bv
{
namespace
{
// The harmonic path: the bass fundamentals in, their harmonics out between 110 and 600 Hz.
constexpr float bassBandHz = 90.0f;
constexpr float harmonicHighPassHz = 110.0f;
constexpr float harmonicLowPassHz = 600.0f;
constexpr float harmonicQ = 0.7f;

// Tone filters at full amount: the gains scale linearly with it.
constexpr float clarityHz = 2600.0f, clarityQ = 0.9f, clarityMaxDb = 5.0f;
constexpr float midHz = 1000.0f, midQ = 1.0f, midMaxDb = 1.2f;
constexpr float subShelfHz = 35.0f, subShelfSlope = 0.9f, subShelfMaxDb = -6.0f;
} // namespace

void PhoneTranslate::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    amountSmoother.prepare (sampleRate, smoothingMs);
    amountSmoother.setCurrentAndTarget (0.0f);
    lastAmount = 0.0f;

    bassBand.designBandPass (bassBandHz, sampleRate, harmonicQ);
    harmonicHighPass.designHighPass (harmonicHighPassHz, sampleRate, harmonicQ);
    harmonicLowPass.designLowPass (harmonicLowPassHz, sampleRate, harmonicQ);
    updateTone (0.0f);
    harmonicDc.prepare (sampleRate);

    for (auto* filter : { &bassBand, &harmonicHighPass, &harmonicLowPass, &clarityPeak, &midPeak, &subShelf })
        filter->reset();
}

void PhoneTranslate::updateTone (float amount) noexcept
{
    lastAmount = amount;
    clarityPeak.designPeaking (clarityHz, sampleRate, clarityQ, clarityMaxDb * amount);
    midPeak.designPeaking (midHz, sampleRate, midQ, midMaxDb * amount);
    subShelf.designLowShelf (subShelfHz, sampleRate, subShelfSlope, subShelfMaxDb * amount);
}
} // namespace bv
