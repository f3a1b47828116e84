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
    clarityAngle = BiquadAngle::of (clarityHz, sampleRate);
    midAngle = BiquadAngle::of (midHz, sampleRate);
    subShelfAngle = BiquadAngle::of (subShelfHz, sampleRate);
    updateCoeffs (0.0f);
    harmonicDc.prepare (sampleRate);

    for (auto* filter : { &bassBand, &harmonicHighPass, &harmonicLowPass, &clarityPeak, &midPeak, &subShelf })
        filter->reset();

    flushWatch.reset();
}

void PhoneTranslate::updateCoeffs (float amount) noexcept
{
    lastAmount = amount;
    clarityPeak.designPeaking (clarityAngle, clarityQ, clarityMaxDb * amount);
    midPeak.designPeaking (midAngle, midQ, midMaxDb * amount);
    subShelf.designLowShelf (subShelfAngle, subShelfSlope, subShelfMaxDb * amount);
}

void PhoneTranslate::processStereo (PhoneTranslate& left, PhoneTranslate& right, float* leftSamples,
                                    float* rightSamples, int numSamples) noexcept
{
    // The block runs in chunks, each in two passes: the harmonic path and the sum s, then the tone
    // filters over the sums. The tone pass of one chunk runs beside the harmonic pass of the next,
    // in the other two lanes, so each filter step does the work of two: only the first chunk's
    // harmonic pass and the last chunk's tone pass run alone.
    // Small blocks take smaller chunks, so most of their samples still run two passes at once.
    constexpr int longestChunk = 64, shortestChunk = 16;
    const int chunkSize = std::clamp (numSamples / 4, shortestChunk, longestChunk);
    float amounts[2][longestChunk];
    float pairs[2][2 * longestChunk]; // a chunk's samples, left and right interleaved

    StereoBiquad bassBand (left.bassBand, right.bassBand);
    StereoBiquad harmonicHighPass (left.harmonicHighPass, right.harmonicHighPass);
    StereoBiquad harmonicLowPass (left.harmonicLowPass, right.harmonicLowPass);
    StereoBiquad clarityPeak (left.clarityPeak, right.clarityPeak);
    StereoBiquad midPeak (left.midPeak, right.midPeak);
    StereoBiquad subShelf (left.subShelf, right.subShelf);
    StereoDcBlocker harmonicDc (left.harmonicDc, right.harmonicDc);

    OnePole amount = left.amountSmoother;
    float lastAmount = left.lastAmount;

    // A new design for the tone filters when the amount has moved far enough, at the sample whose
    // tone filters it first reaches; returns whether it came.
    const auto redesignFor = [&] (float a) noexcept
    {
        if (std::abs (a - lastAmount) <= redesignThreshold)
            return false;

        left.updateCoeffs (a);
        lastAmount = a;
        return true;
    };

    const auto harmonicPassAlone = [&] (float* samples, const float* chunkAmounts, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const Stereo x = Stereo::fromPair (samples + 2 * i);
            const Stereo h = harmonicDc.process (harmonics (bassBand.process (x)));
            const Stereo s = x + harmonicAmount * chunkAmounts[i] * harmonicLowPass.process (harmonicHighPass.process (h));
            s.toPair (samples + 2 * i);
        }
    };

    const auto tonePassAlone = [&] (float* samples, const float* chunkAmounts, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            if (redesignFor (chunkAmounts[i]))
            {
                clarityPeak.loadCoefficients (left.clarityPeak, left.clarityPeak);
                midPeak.loadCoefficients (left.midPeak, left.midPeak);
                subShelf.loadCoefficients (left.subShelf, left.subShelf);
            }

            subShelf.process (midPeak.process (clarityPeak.process (Stereo::fromPair (samples + 2 * i)))).toPair (samples + 2 * i);
        }
    };

    // The harmonic pass over samples in the first two lanes and the tone pass over the earlier
    // chunk's in the other two, count samples of each, into sums and toned.
    const auto bothPasses = [&] (const float* samples, const float* chunkAmounts, const float* earlier,
                                 const float* toneAmounts, float* sums, float* toned, int count, auto flush) noexcept
    {
        StereoBiquad first = StereoBiquad::stacked (bassBand, clarityPeak);
        StereoBiquad second = StereoBiquad::stacked (harmonicHighPass, midPeak);
        StereoBiquad third = StereoBiquad::stacked (harmonicLowPass, subShelf);

        for (int i = 0; i < count; ++i)
        {
            if (redesignFor (toneAmounts[i]))
            {
                first.loadUpperCoefficients (left.clarityPeak, left.clarityPeak);
                second.loadUpperCoefficients (left.midPeak, left.midPeak);
                third.loadUpperCoefficients (left.subShelf, left.subShelf);
            }

            const Stereo x = Stereo::fromPair (samples + 2 * i);
            const Stereo y1 = first.process (Stereo::pair (x, Stereo::fromPair (earlier + 2 * i)), flush);
            const Stereo h = harmonicDc.process (harmonics (y1), flush);
            const Stereo y3 = third.process (second.process (Stereo::lowerAndUpper (h, y1), flush), flush);
            const Stereo s = x + harmonicAmount * chunkAmounts[i] * y3;
            s.toPair (sums + 2 * i);
            y3.upperPair().toPair (toned + 2 * i);
        }

        bassBand = first;
        harmonicHighPass = second;
        harmonicLowPass = third;
        clarityPeak = first.upperHalf();
        midPeak = second.upperHalf();
        subShelf = third.upperHalf();
        return clearOfFlush (bassBand, harmonicHighPass, harmonicLowPass, harmonicDc);
    };

    float* pendingL = nullptr;
    float* pendingR = nullptr;
    int pendingCount = 0;
    int pendingSlot = 0;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        float* const l = leftSamples + start;
        float* const r = rightSamples + start;
        const int slot = 1 - pendingSlot;
        float* const chunkAmounts = amounts[slot];
        float* const samples = pairs[slot];
        interleave (l, r, samples, count);

        // Once the glide has come to rest its steps would return the same value.
        if (amount.isSettled())
            std::fill_n (chunkAmounts, count, amount.getCurrent());
        else
            for (int i = 0; i < count; ++i)
                chunkAmounts[i] = amount.step();

        if (pendingCount == 0)
        {
            harmonicPassAlone (samples, chunkAmounts, count);
        }
        else
        {
            // The pending chunk is a whole one; this one may be shorter.
            // Both passes run watched, their outputs aside until they stand.
            float* const earlier = pairs[pendingSlot];
            float sums[2 * longestChunk], toned[2 * longestChunk];

            left.flushWatch.run ([&] (auto flush) noexcept
            {
                return bothPasses (samples, chunkAmounts, earlier, amounts[pendingSlot], sums, toned, count, flush);
            }, bassBand, harmonicHighPass, harmonicLowPass, clarityPeak, midPeak, subShelf, harmonicDc, lastAmount);

            std::copy_n (sums, 2 * count, samples);
            std::copy_n (toned, 2 * count, earlier);
            tonePassAlone (earlier + 2 * count, amounts[pendingSlot] + count, pendingCount - count);
            deinterleave (earlier, pendingL, pendingR, pendingCount);
        }

        pendingL = l;
        pendingR = r;
        pendingCount = count;
        pendingSlot = slot;
    }

    tonePassAlone (pairs[pendingSlot], amounts[pendingSlot], pendingCount);

    if (pendingCount > 0)
        deinterleave (pairs[pendingSlot], pendingL, pendingR, pendingCount);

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
