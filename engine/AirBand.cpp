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
}

void AirBand::updateCoeffs (float brightness, float warmth) noexcept
{
    lastBrightness = brightness;
    lastWarmth = warmth;

    airShelf.designHighShelf (airShelfAngle, airShelfSlope, airShelfMaxDb * brightness);
    presencePeak.designPeaking (presenceAngle, presenceQ, presenceMaxDb * brightness);
    warmthShelf.designLowShelf (warmthShelfAngle, warmthShelfSlope, warmthShelfMaxDb * warmth);
    warmthDip.designPeaking (warmthDipAngle, warmthDipQ, warmthDipMaxDb * warmth);
}

void AirBand::processStereo (AirBand& left, AirBand& right, float* leftSamples, float* rightSamples,
                             int numSamples) noexcept
{
    // Each chunk runs in two passes: the two harmonic generators, then the tone filters. Each pass
    // is a short chain per sample, so the processor overlaps many samples.
    constexpr int chunkSize = 64;
    float brightnessChunk[chunkSize], warmthChunk[chunkSize];
    float weights[2 * chunkSize]; // d, left and right interleaved
    float pairs[2 * chunkSize];   // the chunk's samples, left and right interleaved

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
    float lastBrightness = left.lastBrightness, lastWarmth = left.lastWarmth;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        float* const l = leftSamples + start;
        float* const r = rightSamples + start;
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

        for (int i = 0; i < count; ++i)
        {
            const float b = brightnessChunk[i];
            const float w = warmthChunk[i];

            if (std::abs (b - lastBrightness) > redesignThreshold || std::abs (w - lastWarmth) > redesignThreshold)
            {
                left.updateCoeffs (b, w);
                lastBrightness = b;
                lastWarmth = w;
                airShelf.loadCoefficients (left.airShelf, left.airShelf);
                presencePeak.loadCoefficients (left.presencePeak, left.presencePeak);
                warmthShelf.loadCoefficients (left.warmthShelf, left.warmthShelf);
                warmthDip.loadCoefficients (left.warmthDip, left.warmthDip);
            }

            const Stereo t = presencePeak.process (airShelf.process (Stereo::fromPair (pairs + 2 * i)));
            const Stereo u = t + weightAmount * w * Stereo::fromPair (weights + 2 * i);
            warmthDip.process (warmthShelf.process (u)).toPair (pairs + 2 * i);
        }

        deinterleave (pairs, l, r, count);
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

    // Both bands' controls: the right band's followed the left one's sample for sample.
    for (auto* band : { &left, &right })
    {
        band->brightnessSmoother = brightness;
        band->warmthSmoother = warmth;
        band->lastBrightness = lastBrightness;
        band->lastWarmth = lastWarmth;
    }

    right.airShelf.copyCoefficientsFrom (left.airShelf);
    right.presencePeak.copyCoefficientsFrom (left.presencePeak);
    right.warmthShelf.copyCoefficientsFrom (left.warmthShelf);
    right.warmthDip.copyCoefficientsFrom (left.warmthDip);
}
} // namespace bv
