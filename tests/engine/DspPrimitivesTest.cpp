#include "engine/Biquad.h"
#include "engine/DcBlocker.h"
#include "engine/OnePole.h"
#include "engine/PadeTanh.h"

#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <random>
#include <cstring>
#include <cmath>
#include <string>

using namespace bvtest;

namespace
{
void design (bv::Biquad& filter, const Section& s, double sampleRate)
{
    const auto f = (float) s.frequency, shape = (float) s.shape, gain = (float) s.gainDb;

    switch (s.kind)
    {
        case Kind::lowPass:   filter.designLowPass (f, sampleRate, shape); break;
        case Kind::highPass:  filter.designHighPass (f, sampleRate, shape); break;
        case Kind::bandPass:  filter.designBandPass (f, sampleRate, shape); break;
        case Kind::peaking:   filter.designPeaking (f, sampleRate, shape, gain); break;
        case Kind::lowShelf:  filter.designLowShelf (f, sampleRate, shape, gain); break;
        case Kind::highShelf: filter.designHighShelf (f, sampleRate, shape, gain); break;
    }
}

/** Impulse response of a freshly designed section; the default length lets every design
    of the effect decay, even the lowest corners at 384 kHz. */
std::vector<float> impulseResponse (const Section& s, double sampleRate, std::size_t length = 1 << 17)
{
    bv::Biquad filter;
    design (filter, s, sampleRate);
    std::vector<float> impulse (length, 0.0f);
    impulse[0] = 1.0f;
    return render (impulse, [&] (float x) { return filter.process (x); });
}

/** Response at frequency from an impulse response: the DFT of the whole response. */
std::complex<double> responseFrom (const std::vector<float>& h, double frequency, double sampleRate)
{
    return component (h, 0, h.size(), frequency, sampleRate) * ((double) h.size() / 2.0);
}

struct DesignCase
{
    Section section;
    double sampleRate;
};

std::string describe (const DesignCase& c)
{
    return "kind " + std::to_string ((int) c.section.kind) + " at " + std::to_string (c.section.frequency)
           + " Hz, fs " + std::to_string (c.sampleRate);
}
} // namespace

TEST (Biquad, ZeroGainShelvesAndPeaksPassTheSignalUnchanged)
{
    const Section cases[] { { Kind::peaking, 4200.0, 0.9 }, { Kind::peaking, 1000.0, 1.0 },
                            { Kind::lowShelf, 35.0, 0.9 }, { Kind::lowShelf, 240.0, 0.8 },
                            { Kind::highShelf, 8500.0, 0.75 }, { Kind::highShelf, 6000.0, 0.8 } };
    const auto input = noise (4096, 1.0f);

    for (const double sampleRate : { 8000.0, 48000.0, 384000.0 })
    {
        for (const auto& s : cases)
        {
            bv::Biquad filter;
            design (filter, s, sampleRate);
            const auto output = render (input, [&] (float x) { return filter.process (x); });

            for (std::size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR (output[i], input[i], 1.0e-6f) << describe ({ s, sampleRate }) << ", sample " << i;
        }
    }
}

TEST (Biquad, DesignsMatchTheCookbookResponse)
{
    // The effect's own designs, including the highest frequency at each kind of rate: at
    // 44.1 kHz (and 88.2 kHz for the oversampled valve stage) they must be the plain designs.
    const DesignCase cases[] {
        { { Kind::highShelf, 8500.0, 0.75, 15.0 }, 44100.0 },   { { Kind::highShelf, 6000.0, 0.8, 6.0 }, 48000.0 },
        { { Kind::lowShelf, 240.0, 0.8, 8.0 }, 48000.0 },       { { Kind::lowShelf, 35.0, 0.9, -6.0 }, 44100.0 },
        { { Kind::lowShelf, 500.0, 0.7, -4.0 }, 96000.0 },      { { Kind::peaking, 4200.0, 0.9, 3.0 }, 48000.0 },
        { { Kind::peaking, 3200.0, 1.2, -2.5 }, 96000.0 },      { { Kind::highPass, 7000.0, 0.6 }, 44100.0 },
        { { Kind::highPass, 60.0, 0.7071 }, 48000.0 },          { { Kind::lowPass, 16000.0, 0.6 }, 88200.0 },
        { { Kind::lowPass, 450.0, 0.7071 }, 48000.0 },          { { Kind::bandPass, 150.0, 0.5 }, 48000.0 },
        { { Kind::bandPass, 90.0, 0.7 }, 192000.0 },
    };

    for (const auto& c : cases)
    {
        const auto h = impulseResponse (c.section, c.sampleRate);

        for (const double f : { 20.0, 50.0, 110.0, 240.0, 600.0, 1000.0, 3000.0, 4200.0, 7000.0, 10000.0, 15000.0, 20000.0 })
        {
            const double expected = toDb (std::abs (sectionResponse (c.section, c.sampleRate, f)));

            // Deeper in a stop band, float rounding dominates the figure; near the lowest
            // corners the float coefficients themselves are good to about 0.02 dB.
            if (expected > -40.0)
            {
                EXPECT_NEAR (toDb (std::abs (responseFrom (h, f, c.sampleRate))), expected, 0.03) << describe (c) << " at " << f;
            }
        }
    }
}

TEST (Biquad, DesignsPastNyquistStayStableAndKeepTheirShape)
{
    // Design frequencies that reach or pass Nyquist at the lowest host rates (the valve
    // stage runs at twice them). Each must still decay, and still do its job at the top.
    struct GuardCase
    {
        DesignCase design;
        double nyquistGainDb;  // steady-state gain at Nyquist: the shape kept
        double peakGainDb;     // largest gain over the band
    };

    const double silent = -100.0; // a low-pass's zero at Nyquist, to float rounding
    const GuardCase cases[] {
        { { { Kind::highShelf, 8500.0, 0.75, 15.0 }, 8000.0 }, 15.0, 15.0 },
        { { { Kind::highShelf, 8500.0, 0.75, 15.0 }, 16000.0 }, 15.0, 15.0 },
        { { { Kind::highPass, 7000.0, 0.6 }, 11025.0 }, 0.0, 0.0 },
        { { { Kind::peaking, 4200.0, 0.9, 3.0 }, 8000.0 }, 0.0, 3.0 },
        { { { Kind::highShelf, 6000.0, 0.8, 6.0 }, 8000.0 }, 6.0, 6.0 },
        { { { Kind::lowPass, 16000.0, 0.6 }, 16000.0 }, silent, 0.0 },
        { { { Kind::lowPass, 7500.0, 0.7 }, 11025.0 }, silent, 0.0 },
    };

    for (const auto& c : cases)
    {
        const double fs = c.design.sampleRate;
        const auto h = impulseResponse (c.design.section, fs, 1 << 13);

        const float tail = *std::max_element (h.end() - 1000, h.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (tail, 0.0f) << describe (c.design);

        const double nyquistDb = toDb (std::abs (responseFrom (h, fs / 2.0, fs)));

        if (c.nyquistGainDb <= silent)
            EXPECT_LT (nyquistDb, silent) << describe (c.design);
        else
            EXPECT_NEAR (nyquistDb, c.nyquistGainDb, 0.1) << describe (c.design);

        double peak = 0.0;

        for (double f = 10.0; f < fs / 2.0; f += 10.0)
            peak = std::max (peak, std::abs (responseFrom (h, f, fs)));

        EXPECT_NEAR (toDb (peak), c.peakGainDb, 0.1) << describe (c.design);
    }
}

TEST (DspPrimitives, SilenceAfterALoudSignalDecaysWithoutDenormals)
{
    struct TailCase
    {
        const char* name;
        std::function<float (float)> process;
        bool endsInExactZero;
    };

    // The longest tails in the effect. Most end in exact zeros; a few low-corner sections
    // instead settle into a limit cycle around 1e-18 (their two states are flushed one at a
    // time), which is hundreds of dB below hearing and still far from the denormal range.
    bv::Biquad subShelf, weightLowPass, sideHighPass, weightBand;
    subShelf.designLowShelf (35.0f, 384000.0, 0.9f, -6.0f);
    weightLowPass.designLowPass (450.0f, 48000.0, bv::Biquad::butterworthQ);
    sideHighPass.designHighPass (60.0f, 48000.0, bv::Biquad::butterworthQ);
    weightBand.designBandPass (150.0f, 44100.0, 0.5f);
    bv::DcBlocker dcBlocker;
    dcBlocker.prepare (384000.0);

    const TailCase cases[] { { "sub shelf", [&] (float x) { return subShelf.process (x); }, true },
                             { "low-pass", [&] (float x) { return weightLowPass.process (x); }, true },
                             { "DC blocker", [&] (float x) { return dcBlocker.process (x); }, true },
                             { "side high-pass", [&] (float x) { return sideHighPass.process (x); }, false },
                             { "band-pass", [&] (float x) { return weightBand.process (x); }, false } };

    auto input = noise (1 << 14, 1.0f);
    input.resize (input.size() + (1 << 20), 0.0f);

    for (const auto& c : cases)
    {
        const auto output = render (input, c.process);

        for (const float y : output)
            ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << c.name;

        const auto tail = std::vector<float> (output.end() - 10000, output.end());
        const float loudest = std::abs (*std::max_element (tail.begin(), tail.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));

        if (c.endsInExactZero)
            EXPECT_EQ (loudest, 0.0f) << c.name;
        else
            EXPECT_LT (loudest, 1.0e-17f) << c.name;
    }
}

TEST (PadeTanh, MeetsTheClampLimitsExactlyAndRisesInBetween)
{
    EXPECT_EQ (bv::padeTanh (0.0f), 0.0f);
    EXPECT_EQ (bv::padeTanh (3.0f), 1.0f);
    EXPECT_EQ (bv::padeTanh (-3.0f), -1.0f);

    float previous = bv::padeTanh (-3.0f);

    for (float x = -2.99f; x <= 3.0f; x += 0.01f)
    {
        const float y = bv::padeTanh (x);
        // The curve is flat at 3, so just below it float rounding can land one step above 1.
        ASSERT_GE (y, previous - 2.0e-7f) << x;
        ASSERT_LE (std::abs (y), 1.0f + 2.0e-7f) << x;
        ASSERT_NEAR (y, -bv::padeTanh (-x), 1.0e-7f) << x;
        previous = y;
    }
}

TEST (OnePole, CoversSixtyThreePercentOfAStepInOneTimeConstant)
{
    struct Case
    {
        double sampleRate;
        float timeConstantMs;
    };

    for (const auto c : { Case { 48000.0, 30.0f }, Case { 44100.0, 40.0f }, Case { 96000.0, 30.0f }, Case { 8000.0, 40.0f } })
    {
        bv::OnePole smoother;
        smoother.prepare (c.sampleRate, c.timeConstantMs);
        smoother.setCurrentAndTarget (0.0f);
        smoother.setTarget (1.0f);

        const auto steps = (int) std::lround (c.sampleRate * c.timeConstantMs / 1000.0);
        float value = 0.0f;

        for (int i = 0; i < steps; ++i)
            value = smoother.step();

        EXPECT_NEAR (value, 1.0 - std::exp (-1.0), 1.0e-3) << c.sampleRate << " Hz, " << c.timeConstantMs << " ms";
    }
}

TEST (OnePole, ComesToRestAndStaysThereOnceItSaysSo)
{
    // The stages skip the steps of a settled glide, which is only right if a settled glide
    // would never move again; and every glide must come to rest, or nothing is ever skipped.
    struct Case
    {
        double sampleRate;
        float timeConstantMs, from, to;
    };

    for (const auto c : { Case { 48000.0, 30.0f, 0.0f, 1.0f }, Case { 96000.0, 30.0f, 0.5f, 0.45f },
                          Case { 44100.0, 40.0f, 1.0f, 0.0f }, Case { 384000.0, 40.0f, 0.123f, 0.987f },
                          Case { 8000.0, 30.0f, 0.7f, 0.7f } })
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, to " + std::to_string (c.to));
        bv::OnePole smoother;
        smoother.prepare (c.sampleRate, c.timeConstantMs);
        smoother.setCurrentAndTarget (c.from);
        smoother.setTarget (c.to);

        int steps = 0;
        const int limit = (int) (c.sampleRate * 10.0);

        while (! smoother.isSettled() && steps < limit)
        {
            smoother.step();
            ++steps;
        }

        // In float the rest point lies where a step's move rounds away: within half an ulp
        // divided by (1 - coefficient) of the target, 0.05 % of the range at the highest rate.
        ASSERT_TRUE (smoother.isSettled());
        EXPECT_NEAR (smoother.getCurrent(), c.to, 1.0e-3);

        const float rest = smoother.getCurrent();

        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ (smoother.step(), rest);
    }
}

TEST (Biquad, ACascadeOfFourRunAsAWavefrontGivesTheBitsOfOneSampleAtATime)
{
    // Blocks of every awkward size in a row (fewer samples than one chunk, whole chunks, a
    // remainder after them), so the state handed from block to block is checked too; loud
    // stretches and silent ones, so the states also reach the flush to zero.
    auto design = [] (bv::Biquad (&sections)[4])
    {
        sections[0].designHighPass (380.0f, 48000.0, 0.8f);
        sections[1].designHighPass (380.0f, 48000.0, 0.8f);
        sections[2].designLowPass (7500.0f, 48000.0, 0.7f);
        sections[3].designPeaking (1500.0f, 48000.0, 1.2f, 3.0f);
    };

    bv::Biquad reference[4], wavefront[4];
    design (reference);
    design (wavefront);
    bv::Biquad* const sections[] = { &wavefront[0], &wavefront[1], &wavefront[2], &wavefront[3] };

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (const int n : { 1, 7, 8, 9, 15, 16, 17, 64, 127, 128, 129, 333, 512, 1024, 1031, 4096, 5, 0, 700 })
    {
        SCOPED_TRACE (n);
        const float level = n == 1024 ? 0.0f : (n % 2 == 0 ? 0.9f : 1.0e-3f);
        std::vector<float> expected ((size_t) n), actual ((size_t) n);

        for (int i = 0; i < n; ++i)
            expected[(size_t) i] = actual[(size_t) i] = level * noise (random);

        for (auto& x : expected)
            x = reference[3].process (reference[2].process (reference[1].process (reference[0].process (x))));

        bv::processCascadeOfFour (sections, actual.data(), n);

        for (size_t i = 0; i < (size_t) n; ++i)
            ASSERT_EQ (std::memcmp (&expected[i], &actual[i], sizeof (float)), 0) << "sample " << i;
    }
}

TEST (DcBlocker, RemovesAConstantWithATenHertzCornerAndKeepsTheBand)
{
    for (const double sampleRate : { 8000.0, 48000.0, 384000.0 })
    {
        bv::DcBlocker blocker;
        blocker.prepare (sampleRate);

        const auto timeConstant = (std::size_t) std::lround (sampleRate / (2.0 * pi * 10.0));
        const auto output = render (std::vector<float> ((std::size_t) sampleRate, 1.0f),
                                    [&] (float x) { return blocker.process (x); });

        EXPECT_NEAR (output[timeConstant], std::exp (-1.0), 0.01) << sampleRate;
        EXPECT_LT (std::abs (output.back()), 1.0e-9f) << sampleRate;

        blocker.prepare (sampleRate);
        EXPECT_NEAR (sineGainDb ([&] (float x) { return blocker.process (x); }, sampleRate, 1000.0),
                     toDb (std::abs (dcBlockerResponse (sampleRate, 1000.0))), 0.005) << sampleRate;
        EXPECT_NEAR (toDb (std::abs (dcBlockerResponse (sampleRate, 1000.0))), 0.0, 0.05) << sampleRate;
    }
}
