/*
 * Turns frequency, Q, slope and gain into normalised two-pole coefficients using the cookbook
 * formulas. It also runs a four-section cascade as a pipeline that shares one four-lane step.
 * BiquadAngle holds the cosine and sine of a design angle. The angle-taking overloads use it, so
 * that fixed-frequency filters can be redesigned without trigonometry. Each design ends in
 * setNormalised, which divides every coefficient by a0.
 */
#include "engine/Biquad.h"

#include <algorithm>

namespace bv
{
namespace
{
constexpr float twoPi = 6.283185307179586f;

/** Amplitude factor A of the cookbook: gains are given in dB, A is the square root of the
    linear gain. */
float amplitudeFromDb (float gainDb) noexcept
{
    // A = 10^(dB/40). 15 dB gives about 2.37, and 0 dB gives 1, which makes the peaking numerator
    // equal its denominator, a flat response.
    return std::pow (10.0f, gainDb / 40.0f);
}

/** The shelf-slope form of the cookbook's alpha. */
float shelfAlpha (float sn, float a, float slope) noexcept
{
    // At slope 1 the square root reduces to √2, whatever the gain.
    return (sn / 2.0f) * std::sqrt ((a + 1.0f / a) * (1.0f / slope - 1.0f) + 2.0f);
}
} // namespace

BiquadAngle BiquadAngle::of (float frequency, double sampleRate) noexcept
{
    const float rate = (float) sampleRate;
    // Frequencies are capped at maxDesignFrequencyRatio times the rate before the angle is formed.
    const float f = std::min (frequency, Biquad::maxDesignFrequencyRatio * rate);
    const float w0 = (twoPi * f) / rate;
    return { std::cos (w0), std::sin (w0) };
}

// After this a0 is implicitly 1, so the stored set holds only five coefficients.
void Biquad::setNormalised (float nb0, float nb1, float nb2, float na0, float na1, float na2) noexcept
{
    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;
}

void Biquad::designLowPass (float frequency, double sampleRate, float q) noexcept
{
    const auto [cs, sn] = BiquadAngle::of (frequency, sampleRate);
    const float alpha = sn / (2.0f * q);
    setNormalised ((1.0f - cs) / 2.0f, 1.0f - cs, (1.0f - cs) / 2.0f,
                   1.0f + alpha, -2.0f * cs, 1.0f - alpha);
}

void Biquad::designHighPass (float frequency, double sampleRate, float q) noexcept
{
    const auto [cs, sn] = BiquadAngle::of (frequency, sampleRate);
    const float alpha = sn / (2.0f * q);
    setNormalised ((1.0f + cs) / 2.0f, -(1.0f + cs), (1.0f + cs) / 2.0f,
                   1.0f + alpha, -2.0f * cs, 1.0f - alpha);
}

void Biquad::designBandPass (float frequency, double sampleRate, float q) noexcept
{
    const auto [cs, sn] = BiquadAngle::of (frequency, sampleRate);
    const float alpha = sn / (2.0f * q);
    setNormalised (alpha, 0.0f, -alpha, 1.0f + alpha, -2.0f * cs, 1.0f - alpha);
}

void Biquad::designPeaking (float frequency, double sampleRate, float q, float gainDb) noexcept
{
    designPeaking (BiquadAngle::of (frequency, sampleRate), q, gainDb);
}

void Biquad::designLowShelf (float frequency, double sampleRate, float slope, float gainDb) noexcept
{
    designLowShelf (BiquadAngle::of (frequency, sampleRate), slope, gainDb);
}

void Biquad::designHighShelf (float frequency, double sampleRate, float slope, float gainDb) noexcept
{
    designHighShelf (BiquadAngle::of (frequency, sampleRate), slope, gainDb);
}

void Biquad::designPeaking (BiquadAngle angle, float q, float gainDb) noexcept
{
    const auto [cs, sn] = angle;
    const float a = amplitudeFromDb (gainDb);
    const float alpha = sn / (2.0f * q);
    setNormalised (1.0f + alpha * a, -2.0f * cs, 1.0f - alpha * a,
                   1.0f + alpha / a, -2.0f * cs, 1.0f - alpha / a);
}

void Biquad::designLowShelf (BiquadAngle angle, float slope, float gainDb) noexcept
{
    const auto [cs, sn] = angle;
    const float a = amplitudeFromDb (gainDb);
    const float twoSqrtAAlpha = 2.0f * std::sqrt (a) * shelfAlpha (sn, a, slope);
    setNormalised (a * ((a + 1.0f) - (a - 1.0f) * cs + twoSqrtAAlpha),
                   2.0f * a * ((a - 1.0f) - (a + 1.0f) * cs),
                   a * ((a + 1.0f) - (a - 1.0f) * cs - twoSqrtAAlpha),
                   (a + 1.0f) + (a - 1.0f) * cs + twoSqrtAAlpha,
                   -2.0f * ((a - 1.0f) + (a + 1.0f) * cs),
                   (a + 1.0f) + (a - 1.0f) * cs - twoSqrtAAlpha);
}

void Biquad::designHighShelf (BiquadAngle angle, float slope, float gainDb) noexcept
{
    const auto [cs, sn] = angle;
    const float a = amplitudeFromDb (gainDb);
    const float twoSqrtAAlpha = 2.0f * std::sqrt (a) * shelfAlpha (sn, a, slope);
    setNormalised (a * ((a + 1.0f) + (a - 1.0f) * cs + twoSqrtAAlpha),
                   -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cs),
                   a * ((a + 1.0f) + (a - 1.0f) * cs - twoSqrtAAlpha),
                   (a + 1.0f) - (a - 1.0f) * cs + twoSqrtAAlpha,
                   2.0f * ((a - 1.0f) - (a + 1.0f) * cs),
                   (a + 1.0f) - (a - 1.0f) * cs - twoSqrtAAlpha);
}

void processCascadeOfFour (Biquad* const* sections, float* samples, int n) noexcept
{
    constexpr int numSections = 4, shortestChunk = 8, longestChunk = 64;
    // n = 512 gives chunks of 32 and 16 chunks. n = 100 clamps to 8, giving 12 chunks and 4
    // leftover samples. Below 8 samples there are no chunks at all.
    const int chunk = std::clamp (n / 16, shortestChunk, longestChunk);
    const int numChunks = n / chunk;
    float idle[longestChunk] = {}; // where a lane without a chunk reads and writes

    // At step s, section k works on chunk s − k. A chunk therefore meets section 0 at step c and
    // section 3 at step c + 3, so numChunks + 3 steps drain the pipeline. Each section still sees
    // its chunks in order.
    for (int step = 0; numChunks > 0 && step < numChunks + numSections - 1; ++step)
    {
        float* lane[numSections];
        bool active[numSections];

        for (int k = 0; k < numSections; ++k)
        {
            const int c = step - k;
            active[k] = c >= 0 && c < numChunks;
            // Lanes without a chunk at this step read and write the scratch buffer, so they leave
            // samples untouched.
            lane[k] = active[k] ? samples + c * chunk : idle;
        }

        // Built from each section's current state at every step, because inactive lanes never
        // write their state back.
        StereoBiquad filters (*sections[0], *sections[1], *sections[2], *sections[3]);

        for (int i = 0; i < chunk; ++i)
        {
            float y[numSections];
            filters.process (Stereo::ofTwoPairs (lane[0][i], lane[1][i], lane[2][i], lane[3][i])).toLanes (y);

            for (int k = 0; k < numSections; ++k)
                lane[k][i] = y[k];
        }

        Biquad stepped[] = { *sections[0], *sections[1], *sections[2], *sections[3] };
        filters.storeState (stepped[0], stepped[1], stepped[2], stepped[3]);

        // Only sections that processed a real chunk keep the new state. The others stay as they
        // were, untouched by the scratch data.
        for (int k = 0; k < numSections; ++k)
            if (active[k])
                *sections[k] = stepped[k];
    }

    // Samples past the last whole chunk go through the four sections one at a time, starting from
    // the state each section ended its last chunk with.
    for (int i = numChunks * chunk; i < n; ++i)
        samples[i] = sections[3]->process (sections[2]->process (sections[1]->process (sections[0]->process (samples[i]))));
}
} // namespace bv
