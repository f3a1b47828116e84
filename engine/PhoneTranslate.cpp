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
    updateCoeffs (0.0f);
    harmonicDc.prepare (sampleRate);

    for (auto* filter : { &bassBand, &harmonicHighPass, &harmonicLowPass, &clarityPeak, &midPeak, &subShelf })
        filter->reset();
}

void PhoneTranslate::updateCoeffs (float amount) noexcept
{
    lastAmount = amount;
    clarityPeak.designPeaking (clarityHz, sampleRate, clarityQ, clarityMaxDb * amount);
    midPeak.designPeaking (midHz, sampleRate, midQ, midMaxDb * amount);
    subShelf.designLowShelf (subShelfHz, sampleRate, subShelfSlope, subShelfMaxDb * amount);
}

void PhoneTranslate::processStereo (PhoneTranslate& left, PhoneTranslate& right, float* leftSamples,
                                    float* rightSamples, int numSamples) noexcept
{
    // Each chunk runs in two passes: the harmonic path and the sum s, then the tone filters over
    // the sums. Each pass is a short chain per sample, so the processor overlaps many samples.
    constexpr int chunkSize = 64;
    float amounts[chunkSize];

    StereoBiquad bassBand (left.bassBand, right.bassBand);
    StereoBiquad harmonicHighPass (left.harmonicHighPass, right.harmonicHighPass);
    StereoBiquad harmonicLowPass (left.harmonicLowPass, right.harmonicLowPass);
    StereoBiquad clarityPeak (left.clarityPeak, right.clarityPeak);
    StereoBiquad midPeak (left.midPeak, right.midPeak);
    StereoBiquad subShelf (left.subShelf, right.subShelf);
    StereoDcBlocker harmonicDc (left.harmonicDc, right.harmonicDc);

    OnePole amount = left.amountSmoother;
    float lastAmount = left.lastAmount;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        float* const l = leftSamples + start;
        float* const r = rightSamples + start;

        // Once the glide has come to rest its steps would return the same value.
        if (amount.isSettled())
            std::fill_n (amounts, count, amount.getCurrent());
        else
            for (int i = 0; i < count; ++i)
                amounts[i] = amount.step();

        for (int i = 0; i < count; ++i)
        {
            const float a = amounts[i];
            const Stereo x = Stereo::of (l[i], r[i]);
            const Stereo h = harmonicDc.process (harmonics (bassBand.process (x)));
            const Stereo s = x + harmonicAmount * a * harmonicLowPass.process (harmonicHighPass.process (h));
            l[i] = s.left();
            r[i] = s.right();
        }

        for (int i = 0; i < count; ++i)
        {
            const float a = amounts[i];

            if (std::abs (a - lastAmount) > redesignThreshold)
            {
                left.updateCoeffs (a);
                lastAmount = a;
                clarityPeak.loadCoefficients (left.clarityPeak, left.clarityPeak);
                midPeak.loadCoefficients (left.midPeak, left.midPeak);
                subShelf.loadCoefficients (left.subShelf, left.subShelf);
            }

            const Stereo s = Stereo::of (l[i], r[i]);
            const Stereo out = subShelf.process (midPeak.process (clarityPeak.process (s)));
            l[i] = out.left();
            r[i] = out.right();
        }
    }

    bassBand.storeState (left.bassBand, right.bassBand);
    harmonicHighPass.storeState (left.harmonicHighPass, right.harmonicHighPass);
    harmonicLowPass.storeState (left.harmonicLowPass, right.harmonicLowPass);
    clarityPeak.storeState (left.clarityPeak, right.clarityPeak);
    midPeak.storeState (left.midPeak, right.midPeak);
    subShelf.storeState (left.subShelf, right.subShelf);
    harmonicDc.storeState (left.harmonicDc, right.harmonicDc);

    // Both stages' amounts: the right stage's followed the left one's sample for sample.
    for (auto* stage : { &left, &right })
    {
        stage->amountSmoother = amount;
        stage->lastAmount = lastAmount;
    }
    right.clarityPeak.copyCoefficientsFrom (left.clarityPeak);
    right.midPeak.copyCoefficientsFrom (left.midPeak);
    right.subShelf.copyCoefficientsFrom (left.subShelf);
}
} // namespace bv
