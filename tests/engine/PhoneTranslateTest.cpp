#include "engine/PhoneTranslate.h"

#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace bvtest;

namespace
{
constexpr double rate = 48000.0;

/** The three tone filters at an amount, in signal order. */
std::vector<Section> toneChain (double amount)
{
    return { { Kind::peaking, 2600.0, 0.9, 5.0 * amount },
             { Kind::peaking, 1000.0, 1.0, 1.2 * amount },
             { Kind::lowShelf, 35.0, 0.9, -6.0 * amount } };
}

struct PhoneTranslateTest : ::testing::Test
{
    bv::PhoneTranslate phone;

    void prepare (float amount, double sampleRate = rate)
    {
        phone.prepare (sampleRate);
        phone.setAmount (amount);
    }

    std::function<float (float)> processor()
    {
        return [this] (float x) { return phone.process (x); };
    }
};
} // namespace

TEST_F (PhoneTranslateTest, IsTransparentAtZeroAmountEvenForFullScaleSignals)
{
    const auto input = noise (20000, 1.0f);

    for (const double sampleRate : { 8000.0, 48000.0, 384000.0 })
    {
        prepare (0.0f, sampleRate);
        EXPECT_TRUE (render (input, processor()) == input) << sampleRate;
    }
}

TEST_F (PhoneTranslateTest, SmallSignalsFollowTheToneDesignsAndLoseTheSubBass)
{
    for (const float amount : { 1.0f, 0.5f })
    {
        for (const double f : { 40.0, 60.0, 100.0, 300.0, 1000.0, 2600.0, 5000.0, 15000.0 })
        {
            prepare (amount);
            EXPECT_NEAR (sineGainDb (processor(), rate, f, 1.0e-5, 1.0), chainGainDb (toneChain (amount), rate, f), 0.05)
                << "amount " << amount << " at " << f << " Hz";
        }
    }

    // Far below the 35 Hz corner the shelf sits near its full cut; so close to DC the float
    // filter is good to about 0.1 dB.
    prepare (1.0f);
    EXPECT_NEAR (sineGainDb (processor(), rate, 10.0, 1.0e-5, 1.0), -6.0, 0.15);
}

TEST_F (PhoneTranslateTest, ABassSineGainsHarmonicsInTheLowMids)
{
    // The generator's curve is odd (|p| p and p cubed), so a pure sine gains its odd
    // harmonics: for 60 Hz, 180 and 300 Hz fall inside the 110 to 600 Hz band.
    const double f = 60.0, amplitude = 0.5;
    prepare (1.0f);

    const auto input = sine (f, rate, (std::size_t) (1.5 * rate), amplitude);
    const auto output = render (input, processor());
    const std::size_t settle = 24000, window = 48000;

    const double bandAmplitude = amplitude * std::abs (sectionResponse ({ Kind::bandPass, 90.0, 0.7 }, rate, f));
    const auto harmonics = [] (double c)
    {
        const double p = rationalTanh (std::clamp (3.0 * c, -3.0, 3.0));
        return 1.2 * std::abs (p) * p + 0.5 * p * p * p;
    };
    const std::vector<Section> harmonicFilters { { Kind::highPass, 110.0, 0.7 }, { Kind::lowPass, 600.0, 0.7 } };

    for (const int k : { 3, 5 })
    {
        const double kf = k * f;
        const double expected = 1.2 * curveHarmonic (harmonics, bandAmplitude, k) * std::abs (dcBlockerResponse (rate, kf))
                                * std::abs (chainResponse (harmonicFilters, rate, kf)) * std::abs (chainResponse (toneChain (1.0), rate, kf));
        const double measured = std::abs (component (output, settle, window, kf, rate));
        EXPECT_NEAR (toDb (measured), toDb (expected), 0.2) << "harmonic " << k;
        EXPECT_GT (toDb (measured / amplitude), -40.0) << "harmonic " << k;
    }
}

TEST_F (PhoneTranslateTest, AmountGlidesInWithAFortyMillisecondConstant)
{
    // 3 kHz sits on the clarity peak's flank; 96 samples hold six of its periods.
    const double f = 3000.0;
    const std::size_t window = 96;
    prepare (1.0f);

    const auto input = sine (f, rate, (std::size_t) (0.1 * rate), 1.0e-3);
    const auto output = render (input, processor());

    for (const double ms : { 20.0, 40.0, 80.0 })
    {
        const auto centre = (std::size_t) (ms * rate / 1000.0);
        EXPECT_NEAR (gainDb (input, output, centre - window / 2, window, f, rate),
                     chainGainDb (toneChain (1.0 - std::exp (-ms / 40.0)), rate, f), 0.15)
            << ms << " ms";
    }
}

TEST_F (PhoneTranslateTest, SilenceStaysSilentAndAConstantOnlyMeetsTheSubShelf)
{
    prepare (1.0f);
    const auto silence = render (std::vector<float> (24000, 0.0f), processor());
    EXPECT_TRUE (std::all_of (silence.begin(), silence.end(), [] (float y) { return y == 0.0f; }));

    // A constant only meets the sub shelf, which holds it 6 dB down (to the 0.1 dB or so the
    // float filter manages at DC).
    const float level = 0.5f;
    const auto output = render (std::vector<float> ((std::size_t) (2.0 * rate), level), processor());
    EXPECT_NEAR (output.back(), level * std::pow (10.0, -6.0 / 20.0), 0.005);
}
