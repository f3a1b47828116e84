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

    airShelfAngle = BiquadAngle::of (airShelfHz, sampleRate);
    presenceAngle = BiquadAngle::of (presenceHz, sampleRate);
    warmthShelfAngle = BiquadAngle::of (warmthShelfHz, sampleRate);
    warmthDipAngle = BiquadAngle::of (warmthDipHz, sampleRate);

    lastBrightness = -1.0f;
    lastWarmth = -1.0f;
    updateCoeffs (0.0f, 0.0f);

    for (auto* filter : { &airShelf, &presencePeak, &warmthShelf, &warmthDip,
                          &exciterHp1, &exciterHp2, &weightBand, &weightLowPass })
        filter->reset();

    weightDcBlock.reset();
    activity = 0.0f;
    toneWatch.reset();
}

void AirBand::updateCoeffs (float brightness, float warmth) noexcept
{
    lastBrightness = brightness;
    lastWarmth = warmth;

    designBrightnessFilters (brightness);
    designWarmthFilters (warmth);
}

void AirBand::designBrightnessFilters (float brightness) noexcept
{
    airShelf.designHighShelf (airShelfAngle, airShelfSlope, airShelfMaxDb * brightness);
    presencePeak.designPeaking (presenceAngle, presenceQ, presenceMaxDb * brightness);
}

void AirBand::designWarmthFilters (float warmth) noexcept
{
    warmthShelf.designLowShelf (warmthShelfAngle, warmthShelfSlope, warmthShelfMaxDb * warmth);
    warmthDip.designPeaking (warmthDipAngle, warmthDipQ, warmthDipMaxDb * warmth);
}

void AirBand::processStereo (AirBand& left, AirBand& right, float* leftSamples, float* rightSamples,
                             int numSamples) noexcept
{
    // Each chunk runs in two passes: the two harmonic generators, then the tone filters. Each pass
    // is a short chain per sample, so the processor overlaps many samples. The tone filters come
    // in two pairs: the brightness shelf and peak, then, after the warmth weight is added, the
    // warmth shelf and dip. The pairs run a chunk apart in shared four-lane steps: the brightness
    // pair on this chunk in the first two lanes, the warmth pair on the chunk before in the other
    // two, whose output is then complete. Only the first chunk's brightness pair and the last
    // chunk's warmth pair run alone, and small blocks take smaller chunks, so that most of their
    // samples still run paired.
    constexpr int longestChunk = 64, shortestChunk = 16;
    const int chunkSize = std::clamp (numSamples / 4, shortestChunk, longestChunk);
    float brightnessChunks[2][longestChunk], warmthChunks[2][longestChunk]; // per slot: this chunk, the pending one
    float weights[2 * longestChunk];   // d, left and right interleaved
    float pairs[2 * longestChunk];     // the chunk's samples, left and right interleaved
    float lifted[2][2 * longestChunk]; // per slot: after the brightness pair, with the warmth weight (u)
    float toned[2 * longestChunk];     // the pending chunk's output

    StereoBiquad airShelf (left.airShelf, right.airShelf);
    StereoBiquad presencePeak (left.presencePeak, right.presencePeak);
    StereoBiquad warmthShelf (left.warmthShelf, right.warmthShelf);
    StereoBiquad warmthDip (left.warmthDip, right.warmthDip);
    // The exciter's high-pass pair and the weight band with its low-pass both take the input
    // and are independent, so they share steps: exciter in the first two lanes, weight in the
    // other two.
    StereoBiquad bandsFirst (left.exciterHp1, right.exciterHp1, left.weightBand, right.weightBand);
    StereoBiquad bandsSecond (left.exciterHp2, right.exciterHp2, left.weightLowPass, right.weightLowPass);
    StereoDcBlocker weightDcBlock (left.weightDcBlock, right.weightDcBlock);
    Stereo activity = Stereo::of (left.activity, right.activity);
    OnePole brightness = left.brightnessSmoother, warmth = left.warmthSmoother;

    // Each pair of tone filters follows the controls on its own chunk by the redesign rule of
    // process(). Both see the same control values a chunk apart, so they take new designs at the
    // same samples as there.
    struct Designed
    {
        float brightness, warmth;

        bool movedFor (float b, float w) const noexcept
        {
            return movedFrom (b, w, brightness, warmth);
        }
    };

    Designed brightnessPair { left.lastBrightness, left.lastWarmth };
    Designed warmthPair = brightnessPair;

    // Whether sample i of the chunk in slot brings a pair a new design; design (b, w) makes it,
    // in left's filters.
    const auto redesignFor = [&] (Designed& pair, int slot, int i, auto design) noexcept
    {
        const float b = brightnessChunks[slot][i], w = warmthChunks[slot][i];

        if (! pair.movedFor (b, w))
            return false;

        design (b, w);
        pair = { b, w };
        return true;
    };

    const auto redesignBrightness = [&] (int slot, int i) noexcept
    {
        return redesignFor (brightnessPair, slot, i, [&] (float b, float) { left.designBrightnessFilters (b); });
    };

    const auto redesignWarmth = [&] (int slot, int i) noexcept
    {
        return redesignFor (warmthPair, slot, i, [&] (float, float w) { left.designWarmthFilters (w); });
    };

    // u = t + weightAmount * w * d, as process() adds the warmth weight.
    const auto addWeight = [&] (int slot, int i, Stereo t) noexcept
    {
        (t + weightAmount * warmthChunks[slot][i] * Stereo::fromPair (weights + 2 * i)).toPair (lifted[slot] + 2 * i);
    };

    // The brightness pair alone, over count samples of the chunk in slot.
    const auto brightnessSteps = [&] (int slot, int count, auto flush) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            if (redesignBrightness (slot, i))
            {
                airShelf.loadCoefficients (left.airShelf, left.airShelf);
                presencePeak.loadCoefficients (left.presencePeak, left.presencePeak);
            }

            addWeight (slot, i, presencePeak.process (airShelf.process (Stereo::fromPair (pairs + 2 * i), flush), flush));
        }
    };

    // The warmth pair alone, over the pending chunk in slot, i from begin to end.
    const auto warmthSteps = [&] (int slot, int begin, int end, auto flush) noexcept
    {
        for (int i = begin; i < end; ++i)
        {
            if (redesignWarmth (slot, i))
            {
                warmthShelf.loadCoefficients (left.warmthShelf, left.warmthShelf);
                warmthDip.loadCoefficients (left.warmthDip, left.warmthDip);
            }

            warmthDip.process (warmthShelf.process (Stereo::fromPair (lifted[slot] + 2 * i), flush), flush).toPair (toned + 2 * i);
        }
    };

    // Both pairs side by side: the brightness pair over count samples of the chunk in slot, the
    // warmth pair over as many of the pending chunk's, then over the rest of that one alone.
    const auto bothPairs = [&] (int slot, int count, int pendingSlot, int pendingCount, auto flush) noexcept
    {
        StereoBiquad shelves = StereoBiquad::stacked (airShelf, warmthShelf);
        StereoBiquad peaks = StereoBiquad::stacked (presencePeak, warmthDip);

        for (int i = 0; i < count; ++i)
        {
            if (redesignBrightness (slot, i))
            {
                shelves.loadLowerCoefficients (left.airShelf, left.airShelf);
                peaks.loadLowerCoefficients (left.presencePeak, left.presencePeak);
            }

            if (redesignWarmth (pendingSlot, i))
            {
                shelves.loadUpperCoefficients (left.warmthShelf, left.warmthShelf);
                peaks.loadUpperCoefficients (left.warmthDip, left.warmthDip);
            }

            const Stereo in = Stereo::pair (Stereo::fromPair (pairs + 2 * i), Stereo::fromPair (lifted[pendingSlot] + 2 * i));
            const Stereo out = peaks.process (shelves.process (in, flush), flush);
            addWeight (slot, i, out);
            out.upperPair().toPair (toned + 2 * i);
        }

        airShelf = shelves.lowerHalf();
        warmthShelf = shelves.upperHalf();
        presencePeak = peaks.lowerHalf();
        warmthDip = peaks.upperHalf();
        warmthSteps (pendingSlot, count, pendingCount, flush);
    };

    float* pendingL = nullptr;
    float* pendingR = nullptr;
    int pendingCount = 0;
    int pendingSlot = 0;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        const int slot = 1 - pendingSlot;
        float* const l = leftSamples + start;
        float* const r = rightSamples + start;
        float* const brightnessChunk = brightnessChunks[slot];
        float* const warmthChunk = warmthChunks[slot];
        interleave (l, r, pairs, count);

        // The two harmonic generators; the brightness comes from brightnessAt (i), which a
        // resting glide makes the same for every sample, so its products are then worked out
        // once for the chunk.
        const auto generateHarmonics = [&] (auto brightnessAt) noexcept
        {
            for (int i = 0; i < count; ++i)
            {
                const float b = brightnessAt (i);
                const Stereo x = Stereo::fromPair (pairs + 2 * i);

                // hp in the first two lanes, the weight band's l in the other two; both soft
                // clippers then run in one step, on m * hp and on 2 * l.
                const Stereo bands = bandsSecond.process (bandsFirst.process (Stereo::pair (x, x)));
                const float m = exciterDrivePerBrightness * b + exciterBaseDrive;
                const Stereo clipped = padeTanh (clampTo (Stereo::ofTwoPairs (m, m, 2.0f, 2.0f) * bands, -clipLimit, clipLimit));

                const Stereo e = clipped / m - bands;
                const Stereo s = x + exciterAmount * b * e;

                const Stereo g = 0.5f * clipped.upperPair();
                const Stereo h = g * g * selectNonNegative (g, 1.0f, negativeWeightScale);
                weightDcBlock.process (h).toPair (weights + 2 * i);

                activity = activityDecay * activity + activityGain * b * absOf (e);
                s.toPair (pairs + 2 * i);
            }
        };

        // Once both glides have come to rest their steps would return the same values.
        if (brightness.isSettled() && warmth.isSettled())
        {
            const float b = brightness.getCurrent();
            std::fill_n (brightnessChunk, count, b);
            std::fill_n (warmthChunk, count, warmth.getCurrent());
            generateHarmonics ([b] (int) { return b; });
        }
        else
        {
            // The glides step within the pass: their chains run beside the filters'.
            generateHarmonics ([&] (int i) noexcept
            {
                brightnessChunk[i] = brightness.step();
                warmthChunk[i] = warmth.step();
                return brightnessChunk[i];
            });
        }

        if (pendingCount == 0)
        {
            left.toneWatch.run ([&] (auto flush) noexcept
            {
                brightnessSteps (slot, count, flush);
                return clearOfFlush (airShelf, presencePeak);
            }, airShelf, presencePeak, brightnessPair);
        }
        else
        {
            // The pending chunk is a whole one; this one may be shorter.
            left.toneWatch.run ([&] (auto flush) noexcept
            {
                bothPairs (slot, count, pendingSlot, pendingCount, flush);
                return clearOfFlush (airShelf, presencePeak, warmthShelf, warmthDip);
            }, airShelf, presencePeak, warmthShelf, warmthDip, brightnessPair, warmthPair);

            deinterleave (toned, pendingL, pendingR, pendingCount);
        }

        pendingL = l;
        pendingR = r;
        pendingCount = count;
        pendingSlot = slot;
    }

    if (pendingCount > 0)
    {
        left.toneWatch.run ([&] (auto flush) noexcept
        {
            warmthSteps (pendingSlot, 0, pendingCount, flush);
            return clearOfFlush (warmthShelf, warmthDip);
        }, warmthShelf, warmthDip, warmthPair);

        deinterleave (toned, pendingL, pendingR, pendingCount);
    }

    airShelf.storeState (left.airShelf, right.airShelf);
    presencePeak.storeState (left.presencePeak, right.presencePeak);
    warmthShelf.storeState (left.warmthShelf, right.warmthShelf);
    warmthDip.storeState (left.warmthDip, right.warmthDip);
    bandsFirst.storeState (left.exciterHp1, right.exciterHp1, left.weightBand, right.weightBand);
    bandsSecond.storeState (left.exciterHp2, right.exciterHp2, left.weightLowPass, right.weightLowPass);
    weightDcBlock.storeState (left.weightDcBlock, right.weightDcBlock);
    left.activity = activity.left();
    right.activity = activity.right();

    // Both bands' controls: the right band's followed the left one's sample for sample. Both
    // pairs of tone filters have now seen every sample, so they agree on the last design.
    for (auto* band : { &left, &right })
    {
        band->brightnessSmoother = brightness;
        band->warmthSmoother = warmth;
        band->lastBrightness = warmthPair.brightness;
        band->lastWarmth = warmthPair.warmth;
    }

    right.airShelf.copyCoefficientsFrom (left.airShelf);
    right.presencePeak.copyCoefficientsFrom (left.presencePeak);
    right.warmthShelf.copyCoefficientsFrom (left.warmthShelf);
    right.warmthDip.copyCoefficientsFrom (left.warmthDip);
}
} // namespace bv
