#include "engine/TubeStage.h"

#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace bvtest;

namespace
{
constexpr double rate = 96000.0; // the valve stage runs at twice a 48 kHz host rate

struct Controls
{
    float drive = 0.0f, bias = 0.5f, tone = 0.5f, mix = 1.0f;
};

/** Filters after the curve at a given tone: top low-pass, then the tilt pair. */
std::vector<Section> toneChain (float tone)
{
    const double tilt = (tone - 0.5) * 8.0;
    return { { Kind::lowPass, 16000.0, 0.6 }, { Kind::lowShelf, 500.0, 0.7, -tilt }, { Kind::highShelf, 3000.0, 0.7, tilt } };
}

/** Samples after which the 30 ms glides have come to rest. */
constexpr std::size_t settled = (std::size_t) (rate * 0.6);

struct TubeStageTest : ::testing::Test
{
    bv::TubeStage tube;

    void prepare (Controls c, double sampleRate = rate)
    {
        tube.prepare (sampleRate);
        tube.setDrive (c.drive);
        tube.setBias (c.bias);
        tube.setTone (c.tone);
        tube.setMix (c.mix);
    }

    std::function<float (float)> processor()
    {
        return [this] (float x) { return tube.process (x); };
    }

    void settle()
    {
        for (std::size_t i = 0; i < settled; ++i)
            tube.process (0.0f);
    }
};
} // namespace

TEST_F (TubeStageTest, MixAtZeroReturnsTheInputWhateverTheDrive)
{
    const auto input = noise (10000, 1.0f);

    for (const float drive : { 0.0f, 1.0f })
    {
        for (const float bias : { 0.0f, 1.0f })
        {
            prepare ({ drive, bias, 1.0f, 0.0f });

            // The mix glides down from 1; after many time constants what is left of it can no
            // longer move a sample.
            for (int i = 0; i < 10; ++i)
                settle();

            EXPECT_TRUE (render (input, processor()) == input) << "drive " << drive << ", bias " << bias;
        }
    }
}

TEST_F (TubeStageTest, SilenceStaysExactlySilentWhateverTheControls)
{
    const std::vector<float> silence (settled, 0.0f);

    for (const float bias : { 0.0f, 0.5f, 1.0f })
    {
        for (const float drive : { 0.0f, 1.0f })
        {
            // Checked from the first sample, while every control is still gliding.
            prepare ({ drive, bias, 1.0f, 1.0f });
            const auto output = render (silence, processor());
            EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float y) { return y == 0.0f; }))
                << "bias " << bias << ", drive " << drive;
        }
    }
}

TEST_F (TubeStageTest, AConstantInputIsRemovedBeforeTheTone)
{
    for (const float tone : { 0.0f, 1.0f })
    {
        prepare ({ 1.0f, 1.0f, tone, 1.0f });
        const auto output = render (std::vector<float> ((std::size_t) rate, 0.25f), processor());
        EXPECT_LT (std::abs (output.back()), 1.0e-6f) << "tone " << tone;
    }
}

TEST_F (TubeStageTest, SmallSignalGainIsCompensatedDriveTimesTheCurveSlope)
{
    // Small signals see the tanh's slope at the bias offset, times the drive, times the
    // compensation 0.6 / tanh (0.6 g), then the DC blocker and the tone filters.
    const Controls cases[] { { 0.0f, 0.0f, 0.5f, 1.0f }, { 1.0f, 0.0f, 0.5f, 1.0f },
                             { 0.5f, 1.0f, 0.5f, 1.0f }, { 0.3f, 0.55f, 1.0f, 1.0f } };

    for (const auto c : cases)
    {
        const double g = std::pow (10.0, c.drive), offset = 0.45 * c.bias;
        const double curveGain = g * (1.0 - std::pow (std::tanh (offset), 2.0)) * 0.6 / std::tanh (0.6 * g);

        for (const double f : { 40.0, 100.0, 500.0, 1000.0, 3000.0, 8000.0, 15000.0 })
        {
            prepare (c);
            const double expected = toDb (curveGain * std::abs (dcBlockerResponse (rate, f)))
                                    + chainGainDb (toneChain (c.tone), rate, f);
            EXPECT_NEAR (sineGainDb (processor(), rate, f, 1.0e-5, 0.6), expected, 0.05)
                << "drive " << c.drive << ", bias " << c.bias << ", tone " << c.tone << " at " << f << " Hz";
        }
    }
}

TEST_F (TubeStageTest, ToneTiltsFourDecibelsEachWay)
{
    // Measured against the same stage at the centre tone, so only the tilt remains.
    bv::TubeStage centre;

    for (const float tone : { 0.0f, 1.0f })
    {
        const auto chain = toneChain (tone);
        const std::vector<Section> tiltPair (chain.begin() + 1, chain.end());
        const double ends = tone > 0.5f ? 4.0 : -4.0; // the top; the bottom moves the other way

        for (const double f : { 40.0, 100.0, 500.0, 1000.0, 3000.0, 8000.0, 15000.0 })
        {
            prepare ({ 0.0f, 0.5f, tone, 1.0f });
            centre.prepare (rate);
            const double tilt = sineGainDb (processor(), rate, f, 1.0e-4, 0.6)
                                - sineGainDb ([&] (float x) { return centre.process (x); }, rate, f, 1.0e-4, 0.6);
            EXPECT_NEAR (tilt, chainGainDb (tiltPair, rate, f), 0.05) << "tone " << tone << " at " << f << " Hz";

            if (f == 40.0)
            {
                EXPECT_NEAR (tilt, -ends, 0.2);
            }

            if (f == 15000.0)
            {
                EXPECT_NEAR (tilt, ends, 0.2);
            }
        }
    }
}

TEST_F (TubeStageTest, PositivePeaksPastTheKneeFoldBackAndNegativeOnesDoNot)
{
    const float knee = bv::TubeStage::waveshape (1.2f, 0.0f);

    for (const float h : { 2.0f, 3.0f, 5.0f, 8.0f })
    {
        const double saturated = std::tanh ((double) h) - std::tanh (1.2);
        EXPECT_NEAR (bv::TubeStage::waveshape (h, 0.0f) - knee, saturated - 0.02 * (h - 1.2), 1.0e-6) << h;
        EXPECT_NEAR (bv::TubeStage::waveshape (-h, 0.0f), -std::tanh ((double) h), 1.0e-6) << h;
    }
}

TEST_F (TubeStageTest, BiasMakesEvenHarmonics)
{
    const double f = 1000.0;

    for (const float bias : { 0.0f, 1.0f })
    {
        prepare ({ 0.5f, bias, 0.5f, 1.0f });
        const auto input = sine (f, rate, settled + 9600, 0.3);
        const auto output = render (input, processor());
        const double second = std::abs (component (output, settled, 9600, 2.0 * f, rate))
                              / std::abs (component (output, settled, 9600, f, rate));

        if (bias == 0.0f)
            EXPECT_LT (toDb (second), -100.0);
        else
            EXPECT_GT (toDb (second), -30.0);
    }
}

TEST_F (TubeStageTest, GlowFollowsTheDrivenPeakOfEitherSignAndDecaysOnceItFalls)
{
    struct Case
    {
        float h;          // driven sample held steady
        double fullGlow;  // where the glow settles: none up to 0.6, all from 1.85
    };

    // At drive 0 and the starting bias 0.5 the driven sample is h = x + 0.225.
    const float offset = 0.45f * 0.5f;

    for (const auto c : { Case { 1.85f, 1.0 }, Case { -1.85f, 1.0 }, Case { 1.35f, 0.6 }, Case { -1.35f, 0.6 } })
    {
        prepare ({});
        const float held = c.h - offset;

        for (int i = 0; i < 2000; ++i)
            tube.process (held);

        EXPECT_NEAR (tube.getGlow(), c.fullGlow * (1.0 - std::exp (-1.0)), 0.01) << c.h;

        for (int i = 0; i < 38000; ++i)
            tube.process (held);

        EXPECT_NEAR (tube.getGlow(), c.fullGlow, 0.01) << c.h;

        // In silence the envelope falls below 0.6 within about 2250 samples; from then on
        // the glow only decays.
        for (int i = 0; i < 2500; ++i)
            tube.process (0.0f);

        for (int i = 0; i < 100; ++i)
        {
            const float before = tube.getGlow();
            tube.process (0.0f);
            ASSERT_EQ (tube.getGlow(), 0.9995f * before) << c.h;
        }
    }
}

TEST_F (TubeStageTest, ControlsGlideWithAThirtyMillisecondConstant)
{
    // Tone and drive each alone, measured at 10 kHz over 2 ms windows against the stage
    // at the glide's expected control value.
    const double f = 10000.0;
    const std::size_t window = 192;

    struct Glide
    {
        Controls target;
        std::function<Controls (float reached)> at;
    };

    const Glide glides[] { { { 0.0f, 0.0f, 1.0f, 1.0f }, [] (float r) { return Controls { 0.0f, 0.0f, 0.5f + 0.5f * r, 1.0f }; } },
                           { { 1.0f, 0.0f, 0.5f, 1.0f }, [] (float r) { return Controls { r, 0.0f, 0.5f, 1.0f }; } } };

    for (const auto& glide : glides)
    {
        for (const double ms : { 15.0, 30.0, 60.0 })
        {
            // The reference stage starts at the bias target too, so only the glide differs.
            prepare ({ 0.0f, 0.0f, 0.5f, 1.0f });
            settle();
            const auto reached = (float) (1.0 - std::exp (-ms / 30.0));
            const auto now = glide.at (reached);
            tube.setDrive (now.drive);
            tube.setTone (now.tone);
            const double expected = sineGainDb (processor(), rate, f, 1.0e-4, 0.6);

            prepare ({ 0.0f, 0.0f, 0.5f, 1.0f });
            settle();
            tube.setDrive (glide.target.drive);
            tube.setTone (glide.target.tone);
            const auto input = sine (f, rate, (std::size_t) (0.1 * rate), 1.0e-4);
            const auto output = render (input, processor());
            const auto centre = (std::size_t) (ms * rate / 1000.0);
            EXPECT_NEAR (gainDb (input, output, centre - window / 2, window, f, rate), expected, 0.3) << ms << " ms";
        }
    }
}
