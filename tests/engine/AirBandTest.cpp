/*
 * Checks the air band one sample at a time against models from the DSP test helpers. The models
 * are a four-filter tone chain, harmonic predictions for an exciter curve and a weight curve, and
 * an exponential control glide. The fixture prepares the band for a sample rate, then sets
 * brightness and warmth, and it does this again before each measurement. Harmonics are measured
 * after half a second of settling, and the last tests follow the activity meter and the silent
 * tail after loud noise.
 */
#include "engine/AirBand.h"

#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace bvtest;

namespace
{
constexpr double rate = 48000.0;

struct Controls
{
    float brightness, warmth;
};

/** The four tone filters of the band at these control values, in signal order. */
std::vector<Section> toneChain (Controls c)
{
    // Brightness scales a +15 dB high shelf at 8500 Hz and a +3 dB peak at 4200 Hz. Warmth scales
    // a +8 dB low shelf at 240 Hz and a −2.5 dB peak at 3200 Hz. With both controls at zero, every
    // gain is 0 dB.
    return { { Kind::highShelf, 8500.0, 0.75, 15.0 * c.brightness },
             { Kind::peaking, 4200.0, 0.9, 3.0 * c.brightness },
             { Kind::lowShelf, 240.0, 0.8, 8.0 * c.warmth },
             { Kind::peaking, 3200.0, 1.2, -2.5 * c.warmth } };
}

struct AirBandTest : ::testing::Test
{
    bv::AirBand band;

    void prepare (Controls c, double sampleRate = rate)
    {
        band.prepare (sampleRate);
        band.setBrightness (c.brightness);
        band.setWarmth (c.warmth);
    }

    std::function<float (float)> processor()
    {
        // Wraps the band in the float-to-float form the helpers take; the band keeps its state
        // across calls.
        return [this] (float x) { return band.process (x); };
    }
};
} // namespace

TEST_F (AirBandTest, IsTransparentAtZeroControlsEvenForFullScaleSignals)
{
    const auto input = noise (20000, 1.0f);

    for (const double sampleRate : { 8000.0, 48000.0, 384000.0 })
    {
        prepare ({ 0.0f, 0.0f }, sampleRate);
        const auto output = render (input, processor());
        // The comparison is exact, not near: zero controls must pass full-scale noise through bit
        // for bit at 8 kHz, 48 kHz and 384 kHz alike.
        EXPECT_TRUE (output == input) << sampleRate;
    }
}

TEST_F (AirBandTest, SmallSignalsFollowTheToneDesigns)
{
    // The partial case checks that each gain in dB scales linearly with its control, as toneChain
    // assumes.
    const Controls cases[] { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 0.35f, 0.25f } };

    for (const auto c : cases)
    {
        for (const double f : { 40.0, 100.0, 150.0, 240.0, 500.0, 1000.0, 2000.0, 3200.0, 4200.0,
                                6000.0, 8500.0, 10000.0, 12000.0, 15000.0 })
        {
            prepare (c);
            // Measured gain must match the modelled four-filter chain within 0.05 dB at each
            // frequency.
            EXPECT_NEAR (sineGainDb (processor(), rate, f), chainGainDb (toneChain (c), rate, f), 0.05)
                << "brightness " << c.brightness << ", warmth " << c.warmth << " at " << f << " Hz";
        }
    }
}

TEST_F (AirBandTest, FullControlsGiveTheAdvertisedLifts)
{
    struct Anchor
    {
        Controls controls;
        double frequency, gainDb, tolerance;
    };

    // The top shelf is still rising at 20 kHz, so it is held to half a dB of its +15 dB.
    const Anchor anchors[] { { { 1.0f, 0.0f }, 20000.0, 15.0, 0.5 },
                             { { 0.0f, 1.0f }, 40.0, 8.0, 0.1 },
                             { { 0.0f, 1.0f }, 3200.0, -2.5, 0.05 } };

    for (const auto& a : anchors)
    {
        prepare (a.controls);
        EXPECT_NEAR (sineGainDb (processor(), rate, a.frequency), a.gainDb, a.tolerance) << a.frequency;
    }
}

TEST_F (AirBandTest, WeightHarmonicsAreAsymmetric)
{
    // A squared low sine alone gives only even harmonics; scaling its negative half makes the
    // half-cycles differ, which shows up as odd harmonics next to the even ones.
    const double f = 150.0, amplitude = 0.1;
    // Warmth alone, so the exciter path adds nothing to what is measured.
    prepare ({ 0.0f, 1.0f });

    const auto input = sine (f, rate, (std::size_t) rate, amplitude);
    const auto output = render (input, processor());
    // The first half second lets the filters settle. The second half second is 75 whole periods of
    // 150 Hz.
    const std::size_t settle = 24000, window = 24000;

    const std::vector<Section> weightFilters { { Kind::bandPass, 150.0, 0.5 }, { Kind::lowPass, 450.0, 0.7071 } };
    // The sine's amplitude once it has passed the weight path's band-pass and low-pass.
    const double bandAmplitude = amplitude * std::abs (chainResponse (weightFilters, rate, f));
    const auto weight = [] (double l)
    {
        // Halve the tanh of twice the level (clamped to ±3) and square it, keeping negative halves
        // negative at 0.35 of their size. With g = 0.1 this gives 0.01, and with g = −0.1 it gives
        // −0.0035.
        const double g = 0.5 * rationalTanh (std::clamp (2.0 * l, -3.0, 3.0));
        return g * g * (g >= 0.0 ? 1.0 : -0.35);
    };

    double level[4] {};

    for (int k = 2; k <= 3; ++k)
    {
        const double kf = k * f;
        // The predicted harmonic is the curve's k-th harmonic at the band amplitude, times the
        // path gain of 1.2, through the DC blocker and the tone chain at k × f.
        const double expected = 1.2 * curveHarmonic (weight, bandAmplitude, k) * std::abs (dcBlockerResponse (rate, kf))
                                * std::abs (chainResponse (toneChain ({ 0.0f, 1.0f }), rate, kf));
        level[k] = std::abs (component (output, settle, window, kf, rate));
        EXPECT_NEAR (toDb (level[k]), toDb (expected), 0.2) << "harmonic " << k;
    }

    // Asymmetry must make the third harmonic at least 0.3 of the second.
    EXPECT_GT (level[3], 0.3 * level[2]);
}

TEST_F (AirBandTest, ExciterAddsOddHarmonicsOfTheTopBandAndDrivesTheActivity)
{
    const double f = 5000.0, amplitude = 0.3;
    const float brightness = 1.0f;
    prepare ({ brightness, 0.0f });

    const auto input = sine (f, rate, (std::size_t) rate, amplitude);
    const auto output = render (input, processor());
    const std::size_t settle = 24000, window = 24000;

    // Two 7000 Hz high-passes feed the exciter, so the 5000 Hz tone reaches it attenuated.
    const std::vector<Section> exciterFilters { { Kind::highPass, 7000.0, 0.6 }, { Kind::highPass, 7000.0, 0.6 } };
    const double bandAmplitude = amplitude * std::abs (chainResponse (exciterFilters, rate, f));
    // At full brightness the drive is 9.5.
    const double m = 8.0 * brightness + 1.5;
    // The added signal is the saturated value less the clean one. It is odd in hp, so the third
    // harmonic, at 15 kHz, is the one checked.
    const auto added = [m] (double hp) { return rationalTanh (std::clamp (m * hp, -3.0, 3.0)) / m - hp; };

    const double expected = 2.2 * brightness * curveHarmonic (added, bandAmplitude, 3)
                            * std::abs (chainResponse (toneChain ({ brightness, 0.0f }), rate, 3.0 * f));
    EXPECT_NEAR (toDb (std::abs (component (output, settle, window, 3.0 * f, rate))), toDb (expected), 0.2);

    // The activity settles on the average size of what the exciter adds.
    double meanAdded = 0.0;
    constexpr int points = 4096;

    // Averages the magnitude of what is added over one period of the band's sine.
    for (int i = 0; i < points; ++i)
        meanAdded += std::abs (added (bandAmplitude * std::sin (2.0 * pi * i / points))) / points;

    EXPECT_NEAR (band.getActivity(), brightness * meanAdded, 0.05 * meanAdded);
}

TEST_F (AirBandTest, ControlsGlideInWithAThirtyMillisecondConstant)
{
    struct Glide
    {
        Controls target;
        double frequency;
        std::size_t window; // a whole number of periods
    };

    // At 48 kHz, 96 samples are 20 periods of 10 kHz, and 480 samples are 5 periods of 100 Hz.
    const Glide glides[] { { { 1.0f, 0.0f }, 10000.0, 96 }, { { 0.0f, 1.0f }, 100.0, 480 } };

    for (const auto& g : glides)
    {
        prepare (g.target);
        const auto input = sine (g.frequency, rate, (std::size_t) (0.1 * rate), 1.0e-3);
        const auto output = render (input, processor());

        for (const double ms : { 15.0, 30.0, 60.0 })
        {
            const auto centre = (std::size_t) (ms * rate / 1000.0);
            // The fraction of the target reached: 1 − e^(−ms/30) is 0.39 at 15 ms, 0.63 at 30 ms
            // and 0.86 at 60 ms.
            const auto reached = (float) (1.0 - std::exp (-ms / 30.0));
            const Controls now { g.target.brightness * reached, g.target.warmth * reached };
            // The window is centred on the instant being checked, and the gain there is compared
            // with the chain at partly reached controls.
            EXPECT_NEAR (gainDb (input, output, centre - g.window / 2, g.window, g.frequency, rate),
                         chainGainDb (toneChain (now), rate, g.frequency), 0.3)
                << g.frequency << " Hz after " << ms << " ms";
        }
    }
}

TEST_F (AirBandTest, SilenceAfterALoudPassageFadesOutAndTheActivityDecays)
{
    for (const auto c : { Controls { 1.0f, 0.0f }, Controls { 1.0f, 1.0f } })
    {
        prepare (c);
        auto input = noise ((std::size_t) (0.5 * rate), 1.0f);
        // Half a second of full-scale noise is followed by two seconds of silence.
        input.resize (input.size() + (std::size_t) (2.0 * rate), 0.0f);

        float activity = 0.0f;
        std::vector<float> output;

        for (std::size_t i = 0; i < input.size(); ++i)
        {
            output.push_back (band.process (input[i]));

            // Once the exciter's band has gone quiet the activity only decays.
            if (i > input.size() - 100)
            {
                // In the last 99 samples each activity value must be exactly 0.999 times the
                // previous one: a pure decay with nothing added.
                ASSERT_EQ (band.getActivity(), 0.999f * activity);
            }

            activity = band.getActivity();
        }

        // The decay leaves the activity small but still above zero.
        EXPECT_GT (activity, 0.0f);

        // The largest magnitude among the final 1000 samples.
        const float loudestTail = std::abs (*std::max_element (output.end() - 1000, output.end(),
                                                               [] (float a, float b) { return std::abs (a) < std::abs (b); }));

        // Without warmth every filter runs dry to exact zeros; the warmth path squares the
        // tiniest residue of its band-pass, which stays some 700 dB below full scale.
        if (c.warmth == 0.0f)
            EXPECT_EQ (loudestTail, 0.0f);
        else
            EXPECT_LT (loudestTail, 1.0e-30f);
    }
}
